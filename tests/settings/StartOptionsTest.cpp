#include <gmock/gmock.h>

#include "app/settings/BaseUrls.h"
#include "app/settings/StartOptions.h"

namespace {
using testing::HasSubstr;

TStartOptions Read(QStringList Arguments, const QStringList& Environment = {}) {
    QProcessEnvironment Env;
    for (const QString& Pair : Environment)
        Env.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
    Arguments.prepend("/opt/kv/bin/kelvara");
    return ReadStartOptions(Arguments, Env);
}

const char* const Refusal = " is not an absolute http or https URL ending in \"/\": ";

TEST(StartOptions, NothingGivenStartsWithTheBuiltInServers) {
    const TStartOptions O = Read({}, {"KELVARA_LIST_SERVER=", "OTHER=http://x/"});
    EXPECT_TRUE(O.Start);
    EXPECT_EQ(O.ListServer, "");
    EXPECT_EQ(O.ClubSite, "");
    EXPECT_EQ(O.Output + O.Error, "");
}

TEST(StartOptions, OptionsAndEnvironmentChooseTheServersAndTheOptionsWin) {
    struct {
        QStringList Arguments, Environment;
        std::string List, Club;
    } const Cases[] = {
        {{"--list-server", "http://lists.example/"}, {}, "http://lists.example/", ""},
        {{"--club-site=https://club.example:8443/codes/"},
         {},
         "",
         "https://club.example:8443/codes/"},
        {{},
         {"KELVARA_LIST_SERVER=http://10.0.0.1:81/l/", "KELVARA_CLUB_SITE=HTTPS://Club/"},
         "http://10.0.0.1:81/l/",
         "HTTPS://Club/"},
        // The option wins, even over a variable that would be refused.
        {{"--list-server", "http://opt/"}, {"KELVARA_LIST_SERVER=ftp://env"}, "http://opt/", ""},
        {{"--club-site", "http://opt/"},
         {"KELVARA_LIST_SERVER=http://env/"},
         "http://env/",
         "http://opt/"},
        // The last of a repeated option counts, as with most programs.
        {{"--list-server", "http://a/", "--list-server", "http://b/"}, {}, "http://b/", ""},
        {{"--list-server", "http://me:pass@lists:65535/x/y/"},
         {},
         "http://me:pass@lists:65535/x/y/",
         ""},
        // The toolkit's own options go by untouched.
        {{"-platform", "offscreen", "-style", "fusion", "-reverse", "--club-site", "http://c/"},
         {},
         "",
         "http://c/"},
    };
    for (const auto& C : Cases) {
        const TStartOptions O = Read(C.Arguments, C.Environment);
        const QString Case = C.Arguments.join(' ') + " | " + C.Environment.join(' ');
        EXPECT_TRUE(O.Start) << Case.toStdString() << O.Error;
        EXPECT_EQ(O.ListServer, C.List) << Case.toStdString();
        EXPECT_EQ(O.ClubSite, C.Club) << Case.toStdString();
        EXPECT_EQ(O.Output + O.Error, "") << Case.toStdString();
    }
}

TEST(StartOptions, AUrlThatIsNoBaseUrlIsRefusedNamingTheOptionOrTheVariableAndTheCause) {
    const struct {
        const char* Url;
        const char* Cause;
    } Bad[] = {
        {"", "it is empty"},
        {"ftp://lists/", "its scheme \"ftp\" is neither http nor https"},
        {"lists.example/", "it has no scheme (http:// or https://)"},
        {"/lists/", "it has no scheme (http:// or https://)"},
        {"http://lists", "it does not end in \"/\""},    // no path
        {"http://lists/x", "it does not end in \"/\""},  // not a folder
        {"http:///x/", "it names no host"},
        {"http://user@/x/", "it names no host"},  // none after the user
        {"http://lists:0/", "its port \"0\" is not a number from 1 to 65535"},
        {"http://lists:65536/", "its port \"65536\" is not a number from 1 to 65535"},
        {"http://lists:/", "the port after \":\" is missing"},
        {"http://lists:8o/", "its port \"8o\" is not a number from 1 to 65535"},
        {"http://[::1:80/", "\"[::1:80\" opens an IPv6 address with \"[\" and never closes it"},
        {"http://[::g]/", "\"[::g]\" is no IPv6 address"},
        {"http://[127.0.0.1]/", "\"[127.0.0.1]\" is no IPv6 address"},
        {"http://[]:80/", "\"[]\" is no IPv6 address"},
        {"http://[::1]80/", "the IPv6 address \"[::1]\" is followed by \"80\", not by \":PORT\""},
        {"http://[::1]:0/", "its port \"0\" is not a number from 1 to 65535"},
        {"http://::1/", "an IPv6 address goes in brackets, as in http://[::1]:8080/"},
        {"http://lists/?q=/", "it has a query (from \"?\"), where file names are appended"},
        {"http://lists/#part/", "it has a fragment (from \"#\"), where file names are appended"},
        {"http://lists/a b/", "it holds a space or a control character"},
        {"http://lists/\t/", "it holds a space or a control character"},
        {"http://l\xC3\xA4sts/",  // an unencoded host
         "its host \"l\xC3\xA4sts\" holds a letter outside ASCII: such a name is written in its "
         "\"xn--\" form"},
        {"http://a^b/", "its host \"a^b\" holds \"^\", which no host name or address holds"},
        {" http://lists/", "it holds a space or a control character"},
    };
    for (const auto& [Url, Cause] : Bad) {
        const QString Value = QString::fromUtf8(Url);
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of sums here.
        std::string Shown = "\"";
        Shown.append(Url == std::string("http://lists/\t/") ? "http://lists/\\x09/" : Url);
        Shown.append("\"").append(Refusal).append(Cause).append("\n");
        TStartOptions O = Read({"--list-server", Value});
        EXPECT_FALSE(O.Start) << Url;
        EXPECT_EQ(O.ExitStatus, 2) << Url;
        EXPECT_EQ(O.Error, "kelvara: --list-server: " + Shown);
        EXPECT_EQ(O.Output, "");

        O = Read({"--club-site=" + Value});
        EXPECT_EQ(O.ExitStatus, 2) << Url;
        EXPECT_EQ(O.Error, "kelvara: --club-site: " + Shown);

        if (*Url == 0) continue;  // an empty variable counts as unset
        O = Read({}, {"KELVARA_CLUB_SITE=" + Value});
        EXPECT_FALSE(O.Start) << Url;
        EXPECT_EQ(O.ExitStatus, 2) << Url;
        EXPECT_EQ(O.Error, "kelvara: KELVARA_CLUB_SITE: " + Shown);
    }
}

TEST(StartOptions, IPv6ServersAreTakenInBrackets) {
    for (const char* Url : {"http://[::1]:8811/lists/", "https://[2001:db8::7]/c/",
                            "http://[::ffff:127.0.0.1]/", "http://me:pw@[fe80::1]:80/l/"}) {
        const TStartOptions O = Read({"--list-server", Url}, {QString("KELVARA_CLUB_SITE=") + Url});
        EXPECT_TRUE(O.Start) << Url << O.Error;
        EXPECT_EQ(O.ListServer, Url);
        EXPECT_EQ(O.ClubSite, Url);
    }
}

TEST(StartOptions, AValueWithALineBreakStaysOnOneLine) {
    const TStartOptions O = Read({"--list-server", "http://lists/\nnext line/"});
    EXPECT_EQ(O.ExitStatus, 2);
    EXPECT_EQ(O.Error,
              std::string("kelvara: --list-server: \"http://lists/\\x0Anext line/\"") + Refusal +
                  "it holds a space or a control character\n");
}

TEST(StartOptions, AMistakenCommandLineIsRefusedInOneLine) {
    struct {
        QStringList Arguments;
        std::string Error;
    } const Cases[] = {
        {{"--list-servers", "http://l/"}, "kelvara: Unknown option 'list-servers'.\n"},
        {{"--list-server"}, "kelvara: Missing value after '--list-server'.\n"},
        {{"http://lists/"}, "kelvara: unexpected argument \"http://lists/\"\n"},
        {{"--version=2"}, "kelvara: Unexpected value after '--version'.\n"},
    };
    for (const auto& C : Cases) {
        const TStartOptions O = Read(C.Arguments);
        EXPECT_FALSE(O.Start) << C.Error;
        EXPECT_EQ(O.ExitStatus, 2) << C.Error;
        EXPECT_EQ(O.Error, C.Error);
        EXPECT_EQ(O.Output, "");
    }
}

TEST(StartOptions, HelpAndVersionEndTheRunAtOnceWhateverElseIsGiven) {
    for (const QStringList& Args :
         {QStringList{"--help"}, QStringList{"-h", "--list-server", "x"}}) {
        const TStartOptions O = Read(Args, {"KELVARA_CLUB_SITE=bad"});
        EXPECT_FALSE(O.Start);
        EXPECT_EQ(O.ExitStatus, 0);
        EXPECT_EQ(O.Error, "");
        EXPECT_THAT(O.Output, HasSubstr("Usage: kelvara [options]\n"));
        EXPECT_THAT(O.Output, HasSubstr("--list-server <url>"));
        EXPECT_THAT(O.Output, HasSubstr("--club-site <url>"));
        EXPECT_THAT(O.Output, HasSubstr(BuiltInListServerBaseUrl()));
        EXPECT_THAT(O.Output, HasSubstr("$KELVARA_CLUB_SITE"));
        EXPECT_THAT(O.Output, HasSubstr("--offline"));
        EXPECT_THAT(O.Output, testing::Not(HasSubstr("platform")));  // the toolkit's stay hidden
    }
    for (const QStringList& Args : {QStringList{"--version"}, QStringList{"-v"}}) {
        const TStartOptions O = Read(Args);
        EXPECT_FALSE(O.Start);
        EXPECT_EQ(O.ExitStatus, 0);
        EXPECT_THAT(O.Output, testing::MatchesRegex("Kelvara Browser [0-9]+\\.[0-9]+\n"));
    }
}

TEST(StartOptions, OfflineIsAskedForOnlyByItsOption) {
    EXPECT_TRUE(Read({"--offline"}).Offline);
    EXPECT_TRUE(Read({"-offline", "--list-server", "http://l/"}).Start);
    EXPECT_FALSE(Read({}).Offline);
    EXPECT_FALSE(Read({"--offline=yes"}).Start) << "it takes no value";
}

}  // namespace
