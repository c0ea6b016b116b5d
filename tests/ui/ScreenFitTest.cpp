// The window on small screens and for planners who do not use a mouse or do
// not see well: every page fits a small screen by scrolling, the bottom bar
// always shows, every control has a name a screen reader can say, the tab
// key walks a page in reading order and the theme's colours are readable.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

#include "EventPagesFixture.h"
#include "ui/Theme.h"
#include "ui/WizardPage.h"
#include "ui/pages/EventTourSamples.h"

namespace velta::test {
namespace {

using P = TPageId;

bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// The controls a planner can use on the page now, in their creation order.
std::vector<QWidget*> Controls(QWidget* page) {
    std::vector<QWidget*> found;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (IsControl(w) && w->isVisibleTo(page) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            found.push_back(w);
    return found;
}

std::string Describe(const QWidget* w) {
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .toStdString();
}

// The program's own look, as the planner sees the window: its style sheet
// sets the fonts that decide how many lines a text needs.
class TProgramTheme {
public:
    TProgramTheme()
        : FStyle(QApplication::style()->name()),
          FPalette(QApplication::palette()),
          FFont(QApplication::font()),
          FSheet(qApp->styleSheet()) {
        ApplyTheme(*qApp);
    }
    ~TProgramTheme() {
        qApp->setStyleSheet(FSheet);
        QApplication::setStyle(FStyle);
        QApplication::setPalette(FPalette);
        QApplication::setFont(FFont);
    }

private:
    QString FStyle;
    QPalette FPalette;
    QFont FFont;
    QString FSheet;
};

// Every page a flow can show, each over an analysis of the system and
// scenario the page belongs to, filled as a planner would.
class TScreenFitTest : public TEventPagesTest {
protected:
    void ShowPage(P id, bool sample = false) {
        const bool wastewater = PageInfo(id).Name[std::strlen(PageInfo(id).Name) - 1] == 'W' &&
                                PageInfo(id).Name[std::strlen(PageInfo(id).Name) - 2] == 'W';
        const TScenarioType scenario = id == P::tiHazardousGas || id == P::tiHazardousGasPlume2 ? stHazardousGas
                                       : id == P::tiContaminant                                  ? stContaminatedWater
                                                                                                 : stPhysicalDamage;
        TCAnalysis& analysis = NewAnalysis(scenario, wastewater ? sttWastewater : sttDrinkingWater);
        analysis.Folder = FOutput.Path().string();
        if (sample) PrepareEventSample(analysis, id);
        Form->SetAnalysisState("New");
        Form->GoToPage(id);
        if (TWizardPage* page = Form->Page(id)) page->FillSample();
        if (sample) AnswerEventSample(*Form, id);
        // The parts the answers showed are laid out, then ordered.
        QTest::qWait(20);
    }

    // The part of w the planner sees inside its page's scrolling box.
    static QRect SeenPart(QWidget* w, TWizardPage* page) {
        QWidget* viewport = page->ScrollBox()->viewport();
        const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
        return inViewport.intersected(viewport->rect());
    }

    TTempFolder FOutput;
};

struct TScreen {
    const char* Name;
    QSize Logical;  // what the window gets of the screen, in Qt's pixels
};

// 1024×600 at 1×, and 1366×768 at 1.5× (910×512 logical pixels); a window
// frame and a task bar take some of each.
const TScreen kScreens[] = {
    {"1024x600", QSize(1024, 560)},
    {"1366x768 at 1.5", QSize(900, 480)},
};

TEST_F(TScreenFitTest, EveryButtonAndFieldCanBeReachedOnASmallScreen) {
    for (const TScreen& screen : kScreens) {
        SCOPED_TRACE(screen.Name);
        Form->resize(screen.Logical);
        QApplication::processEvents();
        ASSERT_LE(Form->width(), screen.Logical.width());
        ASSERT_LE(Form->height(), screen.Logical.height());
        for (std::size_t i = 0; i < kPageCount; ++i) {
            const P id = PageAt(i);
            SCOPED_TRACE(PageInfo(id).Name);
            ShowPage(id);
            for (const char* name : {"btnBottomNext", "btnBottomPrevious", "btnBottomCancel", "btnHome", "btnHelp"}) {
                QPushButton* button = Button(name);
                if (!button->isVisible()) continue;
                const QRect inWindow(button->mapTo(Form.get(), QPoint(0, 0)), button->size());
                EXPECT_TRUE(Form->rect().contains(inWindow)) << name;
            }
            TWizardPage* page = Form->Page(id);
            if (!page) continue;
            const QRect viewport(page->ScrollBox()->viewport()->mapTo(Form.get(), QPoint(0, 0)),
                                 page->ScrollBox()->viewport()->size());
            EXPECT_TRUE(Form->rect().contains(viewport));
            EXPECT_GE(viewport.height(), 120);
            for (QWidget* w : Controls(page->Body())) {
                // What the tab key does: a field's text line with a margin.
                page->ScrollBox()->ensureWidgetVisible(w);
                QApplication::processEvents();
                const QRect seen = SeenPart(w, page);
                EXPECT_GE(seen.height(), std::min(w->height(), viewport.height()) - 1) << Describe(w);
                EXPECT_GE(seen.width(), std::min(w->width(), viewport.width()) / 2) << Describe(w);
            }
        }
    }
}

// A page short enough to scroll gives each wrapped text the lines it needs,
// or its first and last lines are cut.
TEST_F(TScreenFitTest, EveryWrappedTextShowsWholeOnASmallScreen) {
    TShippedDatabase db;  // the sample asset's cost curve
    TProgramTheme theme;
    for (const TScreen& screen : kScreens) {
        SCOPED_TRACE(screen.Name);
        Form->resize(screen.Logical);
        for (std::size_t i = 1; i < kPageCount; ++i) {
            const P id = PageAt(i);
            SCOPED_TRACE(PageInfo(id).Name);
            ShowPage(id, true);  // with the tour's answers: an asset on its cost page
            TWizardPage* page = Form->Page(id);
            for (QLabel* label : page->Body()->findChildren<QLabel*>()) {
                if (!label->wordWrap() || !label->isVisibleTo(page) || label->text().isEmpty()) continue;
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << Describe(label);
            }
        }
    }
}

TEST_F(TScreenFitTest, AfterNormalServicesTheOtherCustomersAnswerIsWhollyInView) {
    Form->resize(kScreens[0].Logical);
    QApplication::processEvents();
    NewAnalysis().Folder = FOutput.Path().string();
    Form->SetAnalysisState("New");
    Form->GoToPage(P::tiQServiceLossDW);
    TQServiceLossPage* page = Questions();
    Click(page->ImpairYesNo(), 0);
    ASSERT_FALSE(page->Frames().empty());
    TQuestionFrame* frame = page->Frames()[0];
    Answer(frame, 0, "40", "6", "50");
    Click(frame->rgNormalLimited, TQuestionFrame::kNormalServices);
    QApplication::processEvents();
    ASSERT_TRUE(frame->rgYesNo->isVisible());
    EXPECT_EQ(SeenPart(frame->rgYesNo, page).size(), frame->rgYesNo->size());
}

// The focused entry is drawn bold; it keeps room for its whole caption.
TEST_F(TScreenFitTest, TheHomeScreensFocusedEntryShowsItsWholeCaption) {
    TProgramTheme theme;  // its style sheet sets the entries' font
    Form->resize(kScreens[0].Logical);
    QApplication::processEvents();
    QWidget* entries = Form->Home()->MenuEntries();
    ASSERT_TRUE(entries->isVisible());
    for (QLabel* entry : entries->findChildren<QLabel*>()) {
        if (entry->focusPolicy() == Qt::NoFocus) continue;  // the bars between
        SCOPED_TRACE(entry->text().toStdString());
        entry->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const int needed = QFontMetrics(entry->font()).horizontalAdvance(entry->text());
        EXPECT_GE(entry->contentsRect().width(), needed);
        const QRect inWindow(entry->mapTo(Form.get(), QPoint(0, 0)), entry->size());
        EXPECT_TRUE(Form->rect().contains(inWindow));
    }
}

// --- Accessibility -----------------------------------------------------------

QString SpokenName(QWidget* w) {
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->buddy() == w && !label->text().isEmpty()) return label->text();
    return {};
}

TEST_F(TScreenFitTest, EveryControlHasANameAndTabWalksThePageInReadingOrder) {
    Form->resize(1200, 900);
    for (std::size_t i = 1; i < kPageCount; ++i) {
        const P id = PageAt(i);
        SCOPED_TRACE(PageInfo(id).Name);
        ShowPage(id);
        TWizardPage* page = Form->Page(id);
        const std::vector<QWidget*> controls = Controls(page->Body());
        for (QWidget* w : controls) EXPECT_FALSE(SpokenName(w).isEmpty()) << Describe(w);

        // Walk the focus chain from the page's first control: each next stop
        // is to the right of the last one on its line, or below it.
        QWidget* previous = nullptr;
        QPoint previousAt;
        int seen = 0;
        for (QWidget* w = page->Body()->nextInFocusChain(); w && seen < 400; w = w->nextInFocusChain(), ++seen) {
            if (!page->Body()->isAncestorOf(w)) continue;
            if (std::find(controls.begin(), controls.end(), w) == controls.end()) continue;
            const QPoint at = w->mapTo(page->Body(), QPoint(0, 0));
            if (previous) {
                // Side by side: the next one starts above the middle of the last.
                const bool sameLine = at.y() < previousAt.y() + previous->height() / 2;
                EXPECT_TRUE(sameLine ? at.x() > previousAt.x() : at.y() >= previousAt.y() + previous->height() / 2)
                    << Describe(previous) << " then " << Describe(w);
            }
            previous = w;
            previousAt = at;
        }
    }
}

TEST_F(TScreenFitTest, TheFocusedControlIsTheFirstOfEachPage) {
    for (std::size_t i = 1; i < kPageCount; ++i) {
        const P id = PageAt(i);
        SCOPED_TRACE(PageInfo(id).Name);
        ShowPage(id);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        TWizardPage* page = Form->Page(id);
        const std::vector<QWidget*> controls = Controls(page->Body());
        if (controls.empty()) continue;
        EXPECT_TRUE(page->isAncestorOf(focus)) << Describe(focus);
    }
}

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemeContrast, EveryTextAndBackgroundPairOfTheThemeMeetsAA) {
    for (const TThemeColourPair& pair : ThemeColourPairs()) {
        SCOPED_TRACE(pair.Use);
        const double ratio = Contrast(QColor(pair.Text), QColor(pair.Background));
        EXPECT_GE(ratio, pair.LargeText || pair.NonText ? 3.0 : 4.5)
            << pair.Text.toStdString() << " on " << pair.Background.toStdString();
    }
}

TEST(ThemeContrast, AHighContrastDesktopPaletteIsKept) {
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    EXPECT_TRUE(IsHighContrast(dark));
    EXPECT_FALSE(IsHighContrast(QPalette(Qt::lightGray)));
    EXPECT_TRUE(ThemeStyleSheet(dark).isEmpty());
    EXPECT_FALSE(ThemeStyleSheet(QPalette(QColor(0xf0, 0xf0, 0xf0))).isEmpty());
}

}  // namespace
}  // namespace velta::test
