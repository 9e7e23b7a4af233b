#include "app/windows/TextZoom.h"

#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "app/settings/RunSettings.h"
#include "app/settings/SavedPlace.h"
#include "app/settings/Settings.h"

namespace {
// Where a fragment keeps the size its document gave it, so that zoom 0 gives it back exactly.
constexpr int FirstSize = QTextFormat::UserProperty + 1;

double Factor(int Steps) {
    return 1.0 + Steps / 10.0;
}

// The font sizes the document gives its own text, scaled from their first sizes.
void ScaleDocumentSizes(QTextDocument& Document, int Steps) {
    struct TPiece {
        int Start, End;
        QTextCharFormat Format;
    };
    std::vector<TPiece> Pieces;
    for (QTextBlock B = Document.begin(); B.isValid(); B = B.next()) {
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextFragment F = It.fragment();
            QTextCharFormat Format = F.charFormat();
            if (!Format.hasProperty(FirstSize)) {
                if (!Format.hasProperty(QTextFormat::FontPointSize)) continue;
                Format.setProperty(FirstSize, Format.fontPointSize());
            }
            const double First = Format.doubleProperty(FirstSize);
            Format.setFontPointSize(Steps == 0 ? First : First * Factor(Steps));
            Pieces.push_back({F.position(), F.position() + F.length(), Format});
        }
    }
    if (Pieces.empty()) return;
    const bool Modified = Document.isModified();
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    for (const TPiece& P : Pieces) {
        Cursor.setPosition(P.Start);
        Cursor.setPosition(P.End, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(P.Format);
    }
    Cursor.endEditBlock();
    Document.setModified(Modified);
}
}  // namespace

int SavedZoom() {
    return ParseZoom(SavedSettings().Zoom).value_or(0);
}

TTextZoom::TTextZoom(QWidget& Window, QWidget& View)
    : QObject(&Window), FView(View), FSeedFont(View.font()) {
    const auto Add = [&](const char* Text, QList<QKeySequence> Keys, int Change) {
        auto* Action = new QAction(Text, &Window);
        Action->setShortcuts(Keys);
        Action->setShortcutContext(Qt::WindowShortcut);
        connect(Action, &QAction::triggered, this,
                [this, Change] { Set(Change == 0 ? 0 : FSteps + Change); });
        Window.addAction(Action);
        return Action;
    };
    In_Action = Add("Zoom In", {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, 1);
    Out_Action = Add("Zoom Out", {Qt::CTRL | Qt::Key_Minus}, -1);
    Reset_Action = Add("Actual Size", {Qt::CTRL | Qt::Key_0}, 0);
}

void TTextZoom::Set(int Steps) {
    Show(std::clamp(Steps, MinZoom, MaxZoom));
    TSettings Settings = SavedSettings();
    Settings.Zoom = FSteps == 0 ? std::string() : std::to_string(FSteps);
    RememberSettings(Settings);
}

void TTextZoom::Reapply() {
    Show(SavedZoom());
}

// At 0 the view takes its first font back whole, so that it looks as it always has.
void TTextZoom::Show(int Steps) {
    FSteps = Steps;
    QFont Font = FSeedFont;
    if (Steps != 0) {
        if (Font.pixelSize() > 0)
            Font.setPixelSize(std::max(1, qRound(Font.pixelSize() * Factor(Steps))));
        else
            Font.setPointSizeF(Font.pointSizeF() * Factor(Steps));
    }
    FView.setFont(Font);
    // Only rich text carries sizes of its own; a plain page (of up to 20 MB) has none to walk.
    if (auto* Rich = qobject_cast<QTextEdit*>(&FView)) ScaleDocumentSizes(*Rich->document(), Steps);
}
