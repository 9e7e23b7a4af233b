#!/usr/bin/env python3
"""Writes the bundled club site: the four list files under lists/, a code page for every game
that has one under club/<console>/, an index per console and the club's home page.

Every title, code and name is invented. The output is deterministic, so the committed files can be
rebuilt at any time:  python3 sample-site/tools/make_site.py
"""
import html
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# code, name, folder, how a code looks, first words, second words, last words
CONSOLES = [
    ("GB", "Nintendo GameBoy", "gb", "gb",
     ["Pocket", "Tiny", "Moss", "Pebble", "Bramble", "Sprocket", "Puddle", "Acorn", "Mitten"],
     ["Owl", "Ferret", "Lantern", "Kite", "Gnome", "Beetle", "Trolley", "Marble"],
     ["Quest", "Dash", "Garden", "Caper", "Hop", "Puzzle Box", "Mystery", "Tour"]),
    ("N64", "Nintendo 64", "n64", "long",
     ["Turbo", "Quartz", "Velvet", "Thunder", "Copper", "Glacier", "Neon", "Canyon", "Orbit"],
     ["Badger", "Gorge", "Comet", "Falcon", "Harbor", "Yeti", "Piston", "Meadow"],
     ["Rally", "Derby", "Brawl", "Odyssey", "Circuit", "Stadium", "Rescue", "Trials"]),
    ("PSX", "Sony Playstation", "psx", "long",
     ["Crimson", "Static", "Hollow", "Iron", "Paper", "Midnight", "Chrome", "Feral", "Ember"],
     ["Harvest", "Cipher", "Lagoon", "Monolith", "Carnival", "Foundry", "Pilgrim", "Raven"],
     ["Protocol", "Chronicles", "Overdrive", "Requiem", "Gambit", "Frontier", "Tactics", "Run"]),
    ("SAT", "Sega Saturn", "sat", "sat",
     ["Solar", "Azure", "Rumble", "Wild", "Marble", "Sky", "Dune", "Pinwheel", "Ivory"],
     ["Samurai", "Gondola", "Tiger", "Pagoda", "Zephyr", "Corsair", "Lotus", "Mammoth"],
     ["Fighters", "Drift", "Legend", "Squadron", "Crusade", "Festival", "Striker", "Voyage"]),
]

MEMBERS = ["Wren Halloway", "Tobin Ashgrove", "Mira Quell", "Dax Penhallow", "Juno Verity",
           "Cass Ironwood", "Pim Oldcastle", "Rue Fenwick"]

CODE_NAMES = ["Infinite lives", "Infinite energy", "Max money", "Have all keys", "Level select",
              "Infinite time", "Moon jump", "Unlock all tracks", "Infinite ammo", "Max stats",
              "Invincibility", "Start on last stage", "Walk through walls", "Always first place",
              "Infinite continues", "Debug menu", "Have all weapons", "Infinite magic",
              "Slow motion", "Big head mode", "Max experience", "Infinite health for player 2"]

NOTES = ["NOTE: Turn the game on with this code active, then switch it off after the title screen.",
         "NOTE: If the game freezes, use the master code as well.",
         "Note: only works in the second world.",
         "NOTE: Do not save while this code is on &mdash; your file may be lost!",
         "note: press Select &amp; Start together to use it."]


def game_titles(rnd, first, second, last, count):
    titles = []
    while len(titles) < count:
        title = f"{rnd.choice(first)} {rnd.choice(second)} {rnd.choice(last)}"
        if title not in titles:
            titles.append(title)
    return titles


def slug(title):
    return "".join(c for c in title.lower() if c.isalnum() or c == " ").replace(" ", "") + ".htm"


def code(rnd, shape):
    if shape == "gb":
        return f"01{rnd.randrange(256):02X}{rnd.randrange(0xC000, 0xE000):04X}"
    if shape == "sat":
        return f"1{rnd.randrange(0x6000000, 0x6100000):07X} {rnd.randrange(0x10000):04X}"
    return f"80{rnd.randrange(0x10000, 0x200000):06X} {rnd.randrange(0x10000):04X}"


def code_page(rnd, console, title, shape):
    code_name, name, folder = console[0], console[1], console[2]
    maker = rnd.choice(MEMBERS)
    codes = rnd.sample(CODE_NAMES, rnd.randrange(4, 9))
    rows = []
    for i, what in enumerate(codes):
        lines = [code(rnd, shape)]
        if rnd.random() < 0.3:
            lines.append(code(rnd, shape))
        cells = "<br>\n    ".join(lines)
        rows.append(f"""  <tr>
    <td><b>{html.escape(what)}</b></td>
    <td><font face="Courier New"
      size="2">{cells}</font></td>
  </tr>""")
        if rnd.random() < 0.25:
            rows.append(f"""  <tr><td colspan="2"><i>{rnd.choice(NOTES)}</i></td></tr>""")
    master = code(rnd, shape)
    return f"""<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<html>
<head>
<title>{html.escape(title)} - {name} codes - Kelvara Code Club</title>
<meta name="generator" content="Kelvara Page Maker 1.4">
</head>
<body bgcolor="#000020" text="#FFFFFF" link="#66CCFF"
      vlink="#CC99FF">
<center><h2>{html.escape(title)}</h2>
<font size="2">{name} codes &amp; tips by {maker}</font></center>
<hr width="80%">
<p>Master code (must be on): <tt>{master}</tt></p>
NOTE: The master code must be entered before any other code on this page.
<table border="1" cellpadding="3"
       cellspacing="0">
{chr(10).join(rows)}
</table>
<p>Found a code that does not work? Mail the club &quot;code desk&quot; and say which
version of the game you have. [NOTE] Codes marked <i>beta</i> are still being tested.</p>
<hr>
<font size="1">&copy; Kelvara Code Club &middot; <a href="../index.html">Home</a>
&middot; <a href="index.html">More {code_name} codes</a></font>
</body>
</html>
"""


def console_index(console, entries):
    name, folder = console[1], console[2]
    items = []
    for title, page in entries:
        if page.upper() == "NONE":
            items.append(f"<li>{html.escape(title)} <i>(no codes yet)</i></li>")
        else:
            items.append(f'<li><a href="{html.escape(page)}">{html.escape(title)}</a></li>')
    return f"""<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<html>
<head><title>{name} codes - Kelvara Code Club</title></head>
<body bgcolor="#000020" text="#FFFFFF" link="#66CCFF" vlink="#CC99FF">
<h2>{name} codes</h2>
<ul>
{chr(10).join(items)}
</ul>
<p><a href="../index.html">Back to the club's home page</a></p>
</body>
</html>
"""


HOME = """<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">
<html>
<head>
<title>The Kelvara Code Club</title>
</head>
<body bgcolor="#000020" text="#FFFFFF" link="#66CCFF" vlink="#CC99FF">
<center>
<h1><font color="#FFCC33">KELVARA</font></h1>
<h3>The Kelvara Code Club &mdash; game codes made by our members since 1997</h3>
</center>
<hr>
<p>Welcome! The club's code makers publish their codes here for four consoles. Pick one:</p>
<ul>
  <li><a href="gb/index.html">Nintendo GameBoy</a></li>
  <li><a href="n64/index.html">Nintendo 64</a></li>
  <li><a href="psx/index.html">Sony Playstation</a></li>
  <li><a href="sat/index.html">Sega Saturn</a></li>
</ul>
<p>Or use <b>Kelvara Browser</b>: it fetches the same lists and pages and shows them in one
window, with the club's news bulletin a click away.</p>
<h3>Joining</h3>
<p>Anyone who makes codes can join. Send your first three working codes to the code desk
and tell us which console and game version you used.</p>
<hr>
<font size="1">&copy; Kelvara Code Club. All codes are tested by at least two members.</font>
</body>
</html>
"""


def write(path, text, newline="\n"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline=newline) as f:
        f.write(text)


def main():
    rnd = random.Random(1997)
    write(os.path.join(ROOT, "club", "index.html"), HOME)
    for console in CONSOLES:
        code_name, name, folder, shape, first, second, last = console
        titles = game_titles(rnd, first, second, last, rnd.randrange(28, 37))
        entries = []
        for i, title in enumerate(titles):
            if i % 9 == 4:
                page = ["NONE", "none", "None"][(i // 9) % 3]
            else:
                page = slug(title)
            entries.append((title, page))
        # One page whose file name holds "=", to show that only the first "=" splits.
        title = {"GB": "Equal Match Puzzle Box", "N64": "Equation Racers Trials",
                 "PSX": "Balance Point Gambit", "SAT": "Even Odds Festival"}[code_name]
        entries.insert(len(entries) // 2, (title, slug(title).replace(".htm", "=1.htm")))
        for title, page in entries:
            if page.upper() != "NONE":
                write(os.path.join(ROOT, "club", folder, page),
                      code_page(rnd, console, title, shape))
        write(os.path.join(ROOT, "club", folder, "index.html"), console_index(console, entries))
        header = f"[{code_name}] {name} code list - Kelvara Code Club"
        lines = [header] + [f"{t}={p}" for t, p in entries]
        # Lists are written on Windows: CR LF, and a couple of blank lines after the entries.
        write(os.path.join(ROOT, "lists", f"Bulletin{code_name}.ini"),
              "\n".join(lines) + "\n\n\n", newline="\r\n")


if __name__ == "__main__":
    main()
