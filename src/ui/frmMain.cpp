#include "ui/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLocale>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "AnalysisDescription.h"
#include "engine/CAnalysis.h"
#include "foundation/DataModule.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/UserInterface.h"
#include "foundation/dUtils.h"
#include "map/PlumeMap.h"
#include "ui/HelpViewer.h"
#include "ui/HomeScreen.h"
#include "ui/HomeWidgets.h"
#include "ui/KeyboardAccess.h"
#include "ui/WizardPage.h"
#include "ui/pages/BaselinePages.h"
#include "ui/pages/LoadedBaseline.h"
#include "ui/pages/PageFactory.h"
#include "ui/pages/SetupPages.h"
#include "ui/pages/StudyPage.h"

namespace velta {

namespace {

constexpr int kDesignWidth = 1000;
constexpr int kDesignHeight = 700;
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 420;
// The title bar a window manager adds above the window.
constexpr int kFrameAllowance = 40;

QString ProgramFile(const QString& name) {
    return QDir(QString::fromStdString(ProgramFolder().string())).filePath(name);
}

// The run holds the user-interface thread; the cursor says so.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

TDesktop SystemDesktop() {
    TDesktop desktop;
    desktop.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    desktop.ChooseFile = [](QWidget* parent, const TFileRequest& request) {
        QFileDialog dialog(parent, request.Title, request.Folder, request.Directory ? QString() : request.Filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (request.Directory) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog.setFileMode(request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    return desktop;
}

TForm1::TForm1(std::unique_ptr<TRunService> services, QWidget* parent)
    : QMainWindow(parent), FServices(std::move(services)), FDesktop(SystemDesktop()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELTA 3.1"));
    BuildWindow();
    BuildShortcuts();
    // A screen smaller than the design opens the window within it, bottom
    // bar included.
    QSize size(kDesignWidth, kDesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, kFrameAllowance));
    resize(size.expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
    // Pages scroll, so the window fits 1024×600 at 1× and 1366×768 at 1.5×
    // (910×512 of Qt's pixels), each less a frame and a task bar.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    GoToPage(TPageId::tiHome);
}

TForm1::~TForm1() = default;

void TForm1::BuildWindow() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildHeader());

    TabControl1 = new QStackedWidget(central);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    FHome = new THomeScreen(TabControl1);
    TabControl1->addWidget(FHome);
    for (std::size_t i = 1; i < kPageCount; ++i) {
        const TPageId id = PageAt(i);
        TWizardPage* page = BuildPage(id, *this).release();
        page->setParent(TabControl1);
        TabControl1->addWidget(page);
        FPages[i] = page;
    }
    layout->addWidget(TabControl1, 1);
    layout->addWidget(BuildBottomBar());
    setCentralWidget(central);

    connect(FHome, &THomeScreen::CreateAnalysisRequested, this, &TForm1::CreateNewAnalysis);
    connect(FHome, &THomeScreen::LoadAnalysisRequested, this, &TForm1::LoadSavedAnalysis);
    connect(FHome, &THomeScreen::CreateBaselineRequested, this, &TForm1::CreateBaseline);
    connect(FHome, &THomeScreen::EditBaselineRequested, this, &TForm1::EditBaseline);
    connect(FHome, &THomeScreen::DeleteBaselineRequested, this, &TForm1::DeleteBaseline);
    connect(FHome, &THomeScreen::ViewExcelRequested, this, &TForm1::ViewExcel);
    connect(FHome, &THomeScreen::DocumentRequested, this, &TForm1::OpenDocument);
    connect(FHome, &THomeScreen::UrlRequested, this, &TForm1::OpenUrl);
    FHome->SetMailOpener([this](const QUrl& url) { return FDesktop.OpenUrl && FDesktop.OpenUrl(url); });
}

QWidget* TForm1::BuildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(28, 12, 28, 12);
    auto* title = new QLabel(QStringLiteral("VELTA"), header);
    title->setObjectName(QStringLiteral("lblHeaderTitle"));
    auto* subtitle = new QLabel(QStringLiteral("Consequence analysis for drinking-water and wastewater utilities"),
                                header);
    subtitle->setObjectName(QStringLiteral("lblHeaderSubtitle"));
    row->addWidget(title);
    row->addSpacing(16);
    row->addWidget(subtitle, 0, Qt::AlignBottom);
    row->addStretch(1);
    return header;
}

QWidget* TForm1::BuildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlBottom"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 10, 24, 10);
    row->setSpacing(8);

    auto makeButton = [bar](const char* name, const char* caption, const char* tip) {
        auto* button = new QPushButton(QString::fromLatin1(caption), bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("role", "bottom");
        button->setToolTip(QString::fromLatin1(tip));
        return button;
    };
    btnHelp = makeButton("btnHelp", "Help", "Help on this page (F1)");
    btnHome = makeButton("btnHome", "Home", "Back to the home screen (Alt+H)");
    btnBottomCancel = makeButton("btnBottomCancel", "Cancel", "Cancel (Alt+C)");
    btnBottomPrevious = makeButton("btnBottomPrevious", "Previous", "Previous page (Alt+P)");
    btnBottomNext = makeButton("btnBottomNext", "Next", "Next page (Alt+N)");
    // A click on these abandons the page's fields: their checks give way
    // (TFieldCheckBinder::LeavesPage).
    for (QPushButton* button : {btnHome, btnBottomCancel, btnBottomPrevious}) button->setProperty("leavesPage", true);
    lblStatus = new QLabel(bar);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();

    row->addWidget(FHome->MenuEntries());
    row->addWidget(lblStatus);
    row->addStretch(1);
    row->addWidget(btnHelp);
    row->addWidget(btnHome);
    row->addSpacing(24);
    row->addWidget(btnBottomCancel);
    row->addWidget(btnBottomPrevious);
    row->addWidget(btnBottomNext);
    btnStudy = makeButton("btnStudy", "Study...", "Study how uncertain answers move the results");
    row->insertWidget(row->indexOf(btnBottomCancel), btnStudy);
    connect(btnStudy, &QPushButton::clicked, this, &TForm1::OpenStudy);

    connect(btnBottomNext, &QPushButton::clicked, this, &TForm1::btnBottomNextClick);
    connect(btnBottomPrevious, &QPushButton::clicked, this, &TForm1::btnBottomPreviousClick);
    connect(btnBottomCancel, &QPushButton::clicked, this, &TForm1::btnBottomCancelClick);
    connect(btnHome, &QPushButton::clicked, this, &TForm1::btnHomeClick);
    connect(btnHelp, &QPushButton::clicked, this, &TForm1::btnHelpClick);

    // From a page's last field the planner moves on first, then back.
    setTabOrder(btnBottomNext, btnBottomPrevious);
    setTabOrder(btnBottomPrevious, btnBottomCancel);
    setTabOrder(btnBottomCancel, btnHome);
    setTabOrder(btnHome, btnHelp);
    return bar;
}

void TForm1::BuildShortcuts() {
    auto bind = [this](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled()) button->click();
        });
    };
    bind(QKeySequence(Qt::ALT | Qt::Key_N), btnBottomNext);
    bind(QKeySequence(Qt::ALT | Qt::Key_P), btnBottomPrevious);
    bind(QKeySequence(Qt::ALT | Qt::Key_C), btnBottomCancel);
    bind(QKeySequence(Qt::ALT | Qt::Key_H), btnHome);
    bind(QKeySequence(Qt::Key_F1), btnHelp);
}

QString TForm1::ActivePageName() const { return QString::fromLatin1(PageInfo(FActive).Name); }

void TForm1::ReplaceAnalysis(std::unique_ptr<TCAnalysis> analysis) { FCAnalysis = std::move(analysis); }

void TForm1::FreeAnalysis() { FCAnalysis.reset(); }

void TForm1::GoToPage(TPageId id) {
    FActive = id;
    TabControl1->setCurrentIndex(static_cast<int>(id));
    TabControl1Change();
}

void TForm1::TabControl1Change() {
    lblStatus->setText(ActivePageName());
    SetBottomBar();
    if (TWizardPage* page = Page(FActive)) {
        page->ScrollBox()->verticalScrollBar()->setValue(0);
        page->Enter();
        // Reading order needs the page laid out as the planner sees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        KeepKeyboardAccess(page, page->Body());
    }
    FocusFirstControl();
}

void TForm1::SetBottomBar() {
    const TPageInfo& info = PageInfo(FActive);
    const char* next = info.NextCaption;
    const char* previous = info.PreviousCaption;
    if (FActive == TPageId::tiBaselineSelect && FDeleteMode) {
        next = "Finish";
        previous = nullptr;
    }
    btnBottomNext->setVisible(next != nullptr);
    if (next) btnBottomNext->setText(QString::fromLatin1(next));
    btnBottomPrevious->setVisible(previous != nullptr);
    if (previous) btnBottomPrevious->setText(QString::fromLatin1(previous));
    btnBottomCancel->setVisible(info.CancelVisible);
    // A study varies a complete analysis: offered where the analysis runs.
    btnStudy->setVisible(FCAnalysis && next && std::string(next) == "Run");
    FHome->SetMenuEntriesVisible(FActive == TPageId::tiHome && FHome->HomePanelState() == QLatin1String("Visible"));
}

void TForm1::SetNextCaption(const QString& caption) { btnBottomNext->setText(caption); }

void TForm1::FocusFirstControl() {
    if (FActive == TPageId::tiHome) {
        FHome->Entry(THomeStrip::Analysis)->setFocus(Qt::OtherFocusReason);
        return;
    }
    TWizardPage* page = Page(FActive);
    QWidget* target = page->FirstControl();
    if (!target) {
        // The page's own questions: its scrolling box takes the focus too,
        // and typing there would be lost.
        QWidget* body = page->Body();
        for (QWidget* w = body->nextInFocusChain(); w && w != body; w = w->nextInFocusChain()) {
            if (!body->isAncestorOf(w)) break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
                target = w;
                break;
            }
        }
    }
    if (!target && btnBottomNext->isVisibleTo(this)) target = btnBottomNext;
    if (target) target->setFocus(Qt::OtherFocusReason);
}

TFlowState TForm1::FlowState() const {
    TFlowState state;
    state.AnalysisState = FAnalysisState;
    state.BaselineState = FBaselineState;
    state.DeleteMode = FDeleteMode;
    if (FCAnalysis) {
        state.Scenario = FCAnalysis->ScenarioType();
        state.System = FCAnalysis->SystemType();
        state.TreatmentLoss = FCAnalysis->HasTreatmentLoss(1);
        state.FirstRowHasDays = FCAnalysis->ServiceLossArray[0].Days != 0;
    }
    if (TWizardPage* page = Page(FActive)) state.AlternateRoute = page->AlternateRoute();
    return state;
}

void TForm1::btnBottomNextClick() {
    TWizardPage* page = Page(FActive);
    if (page && !page->CommitNext()) return;
    switch (FActive) {
        case TPageId::tiAnalysisCreate:
            if (!FCAnalysis) {
                FCAnalysis = std::make_unique<TCAnalysis>();
                FCAnalysis->NewAnalysis = true;
                FAnalysisState = "New";
            }
            break;
        case TPageId::tiBaselineCreate:
            if (!FCAnalysis) FCAnalysis = std::make_unique<TCAnalysis>();
            FAnalysisState = "Null";
            break;
        case TPageId::tiIdentifyAssets: FSLPStateIndex = 1; break;
        default: break;
    }
    Execute(NextMove(FActive, FlowState()));
}

void TForm1::btnBottomPreviousClick() {
    if (TWizardPage* page = Page(FActive)) page->CommitPrevious();
    Execute(PreviousMove(FActive, FlowState()));
}

void TForm1::btnBottomCancelClick() {
    const TMove move = CancelMove(FActive, FlowState());
    if (move.Kind == TMoveKind::Stay) return;
    if (TWizardPage* page = Page(FActive)) page->CommitCancel();
    Execute(move);
}

void TForm1::Execute(const TMove& move) {
    if (move.SetPreviousToggle) bPreviousToggle = true;
    switch (move.Kind) {
        case TMoveKind::Stay: return;
        case TMoveKind::Go:
            if (move.Target == TPageId::tiHome) GoHome(false);
            else GoToPage(move.Target);
            return;
        case TMoveKind::AsHome: btnHomeClick(); return;
        case TMoveKind::Confirm:
            if (ConfirmCancel(move.Prompt)) Execute({TMoveKind::Go, move.Target, {}});
            return;
        case TMoveKind::SaveAndGoHome:
            if (AskSaveAnalysis(move.Prompt) != TSaveOutcome::Aborted) GoHome(false);
            return;
        case TMoveKind::Run: RunAnalysis(); return;
        case TMoveKind::CloseWindow: close(); return;
    }
}

void TForm1::GoHome(bool closeStrips) {
    // Every way home ends the flow (Home, a run, Cancel, a saved baseline);
    // the next flow finds its pages empty and starts a new analysis.
    FCAnalysis.reset();
    FAnalysisState = "Null";
    FBaselineState = "Null";
    FDeleteMode = false;
    ClearFlowPages();
    if (closeStrips) FHome->CloseAllStrips();
    FHome->ShowHomePanel();
    GoToPage(TPageId::tiHome);
}

void TForm1::btnHomeClick() {
    if (FActive == TPageId::tiBaselineCreate || FActive == TPageId::tiBaselineSelect) {
        GoHome(true);
        return;
    }
    if (FCAnalysis) {
        TSaveOutcome outcome = TSaveOutcome::NotSaved;
        if (FAnalysisState == "Edit")
            outcome = AskSaveAnalysis("Save the scenario you are editing? " + FCAnalysis->Name());
        else if (FAnalysisState == "New")
            outcome = AskSaveAnalysis("Save the new scenario you have started? " + FCAnalysis->Name());
        else if (FBaselineState == "New")
            outcome = AskSaveBaseline("Save the new Baseline you have started? ");
        else if (FBaselineState == "Edit" && !FDeleteMode)
            outcome = AskSaveBaseline("Save the Baseline you are editing?");
        if (outcome == TSaveOutcome::Aborted) return;
        FCAnalysis.reset();
    }
    ClearFlowPages();
    FDeleteMode = false;
    GoHome(true);
}

void TForm1::ClearFlowPages() {
    for (TWizardPage* page : FPages)
        if (page) page->ClearOnHome();
}

TForm1::TSaveOutcome TForm1::AskSaveAnalysis(const std::string& prompt) {
    if (!FCAnalysis) return TSaveOutcome::NotSaved;
    if (FAnalysisState == "Null") {
        FCAnalysis.reset();
        return TSaveOutcome::NotSaved;
    }
    if (Ui().Ask(prompt, TButtons::YesNo) == TAnswer::Yes) {
        // A save that cannot happen keeps the analysis and the page, rather
        // than dropping the work the planner asked to keep.
        if (!SaveAnalysis()) return TSaveOutcome::Aborted;
        FCAnalysis.reset();
        return TSaveOutcome::Saved;
    }
    FCAnalysis.reset();
    return TSaveOutcome::NotSaved;
}

TForm1::TSaveOutcome TForm1::AskSaveBaseline(const std::string& prompt) {
    if (Ui().Ask(prompt, TButtons::YesNo) != TAnswer::Yes) return TSaveOutcome::NotSaved;
    return SaveBaselineNow();
}

TForm1::TSaveOutcome TForm1::SaveBaselineNow() {
    if (!Require(TRunStep::SaveBaseline)) return TSaveOutcome::Aborted;
    // The page shown may be the name or address of the baseline.
    if (TWizardPage* page = Page(FActive)) page->StoreAnswers();
    const bool wastewater = FCAnalysis->SystemType() == sttWastewater;
    if (TWizardPage* values = Page(wastewater ? TPageId::tiBaselineValuesWW : TPageId::tiBaselineValuesDW))
        values->StoreAnswers();
    // A baseline the database did not take keeps the flow open.
    return FServices->SaveBaseline(FCAnalysis->Baseline()) ? TSaveOutcome::Saved : TSaveOutcome::Aborted;
}

bool TForm1::ConfirmCancel(const std::string& prompt) {
    return Ui().Ask(prompt, TButtons::YesNoCancel) == TAnswer::Yes;
}

bool TForm1::Require(TRunStep step) {
    if (FServices->Offers(step)) return true;
    Ui().ShowMessage(TMessageKind::Warning, UnavailableStepMessage(step));
    return false;
}

bool TForm1::SaveAnalysis() {
    if (!FCAnalysis || !Require(TRunStep::SaveAnalysis)) return false;
    if (FCAnalysis->Name().empty()) return true;
    PrepareSave();
    FServices->SaveAnalysis(*FCAnalysis);
    return true;
}

void TForm1::PrepareSave() {
    // What the planner sees is what is saved, whether or not Next took it.
    if (TWizardPage* page = Page(FActive)) page->StoreAnswers();
    StoreAnalysisAnswers(*this);
    FCAnalysis->SetRunDate(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
    // The output folder may be the default one that nobody has made yet.
    if (!FCAnalysis->Folder.empty()) QDir().mkpath(QString::fromStdString(FCAnalysis->Folder));
}

void TForm1::RunAnalysis() {
    if (!FCAnalysis) return;
    std::vector<std::filesystem::path> written;
    // Every step is checked first, so a run this build cannot finish leaves
    // nothing half done.
    for (TRunStep step : {TRunStep::SaveAnalysis, TRunStep::RunAnalysis, TRunStep::MakeReport})
        if (!Require(step)) return;
    {
        TBusyCursor busy;
        PrepareSave();
        FServices->SaveAnalysis(*FCAnalysis);
        // A run the analysis or the reference data cannot give (a plant the
        // data does not know, an emptied table) says why; the planner stays
        // in the saved analysis to change it, and no workbook is written.
        try {
            FServices->RunAnalysis(*FCAnalysis);
        } catch (const Exception& e) {
            TLog::LogExceptionNote(e);
            Ui().ShowMessage(TMessageKind::Warning, e.what());
            return;
        }
        TReportRequest request;
        request.ReportName = RemoveAnalysisExtension(FCAnalysis->Name());
        request.TemplateFolder = ProgramFolder() / "XLTemplate";
        request.ReportDirectory = FCAnalysis->Folder;
        SavePlumeMapForReport(request);
        FServices->MakeReport(*FCAnalysis, request);
        written = WrittenFiles(request);
        OpenUrl(QUrl::fromLocalFile(QString::fromStdString(written.back().string())));
        FCAnalysis.reset();
    }
    GoHome(false);
    TellWhereFilesWent(written);
}

// The analysis file, the map picture of a gas release and the workbook,
// which is last: the run opens it.
std::vector<std::filesystem::path> TForm1::WrittenFiles(const TReportRequest& request) const {
    std::vector<std::filesystem::path> files;
    files.push_back(std::filesystem::path(FCAnalysis->Folder) / FCAnalysis->Name());
    const std::filesystem::path map = request.ReportDirectory / (request.ReportName + ".jpeg");
    if (FCAnalysis->ScenarioType() == stHazardousGas && std::filesystem::exists(map)) files.push_back(map);
    files.push_back(request.ReportDirectory / (request.ReportName + ".xlsx"));
    return files;
}

// A workbook that nothing opened must still be found: the planner is told
// where each file went and may open the folder.
void TForm1::TellWhereFilesWent(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    std::string text = "The run wrote these files:\n";
    for (const std::filesystem::path& file : files)
        text += "\n" + QDir::toNativeSeparators(QString::fromStdString(file.string())).toStdString();
    text += "\n\nOpen the folder that holds them?";
    if (Ui().Ask(text, TButtons::YesNo) != TAnswer::Yes) return;
    OpenUrl(QUrl::fromLocalFile(QFileInfo(QString::fromStdString(files.back().string())).absolutePath()));
}

void TForm1::OpenStudy() {
    if (!FCAnalysis) return;
    StoreAnalysisAnswers(*this);
    cli::json description;
    try {
        description = cli::DescribeAnalysis(*FCAnalysis);
    } catch (const std::exception& e) {
        Ui().ShowMessage(TMessageKind::Warning, std::string("The analysis cannot be studied yet: ") + e.what());
        return;
    }
    const std::filesystem::path folder = FCAnalysis->Folder.empty() ? std::string(".") : FCAnalysis->Folder;
    auto* page = new TStudyPage(std::move(description), folder / (RemoveAnalysisExtension(FCAnalysis->Name()) + " study"),
                                TDataMod::Current().DatabaseFile(), TDataMod::Current().UserDataFile(), this);
    page->setWindowFlag(Qt::Window);
    page->setAttribute(Qt::WA_DeleteOnClose);
    connect(page, &TStudyPage::openWorkbook, this, [this](const QString& file) { OpenUrl(QUrl::fromLocalFile(file)); });
    page->resize(900, 600);
    page->show();
}

// The picture goes where the workbook writer takes it, now that the output
// folder exists; it is drawn the way the command line draws it, so both
// workbooks show the same map.
void TForm1::SavePlumeMapForReport(const TReportRequest& request) {
    if (FCAnalysis->ScenarioType() != stHazardousGas || request.ReportDirectory.empty()) return;
    try {
        SaveAnalysisPlumeMap(*FCAnalysis, request.ReportDirectory.string(), request.ReportName);
    } catch (const std::exception& e) {
        TLog::LogException(e);
        Ui().ShowMessage(TMessageKind::Warning, e.what());
    }
}

void TForm1::StartFlow(TPageId page) {
    FHome->HideHomePanel();
    GoToPage(page);
}

void TForm1::CreateNewAnalysis() {
    ShowAnalysisCreateMode(*this, false);
    StartFlow(TPageId::tiAnalysisCreate);
}

void TForm1::LoadSavedAnalysis() {
    if (!Require(TRunStep::LoadAnalysis)) return;
    ClearSystemScenario(*this);
    if (!OpenAnalysisFile()) return;
    ShowAnalysisCreateMode(*this, true);
    StartFlow(TPageId::tiAnalysisCreate);
}

bool TForm1::OpenAnalysisFile() {
    if (FCAnalysis) {
        if (FAnalysisState != "Null") {
            const TAnswer answer = Ui().Ask("Do you want to save the open scenario?", TButtons::YesNoCancel);
            if (answer == TAnswer::Cancel) return false;
            if (answer == TAnswer::Yes && !SaveAnalysis()) return false;
        }
        FCAnalysis.reset();
        FAnalysisState = "Null";
    }
    TFileRequest request;
    request.Filter = QStringLiteral("VELTA Analysis (*.kda)");
    request.Folder = QString::fromStdString(DefaultAnalysesFolder().string());
    const std::string last = ReadLastPath();
    if (!last.empty()) request.FileName = QFileInfo(QString::fromStdString(last)).fileName();
    request.MustExist = true;
    const QString file = FDesktop.ChooseFile(this, request);
    if (file.isEmpty()) {
        FAnalysisState = "Null";
        return false;
    }
    const QFileInfo info(file);
    SetAnalysisFileFields(*this, info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
    LoadAnalysis(file);
    if (!FCAnalysis) return false;
    ReconcileLoadedBaseline(*FCAnalysis);
    FillBaselineList(*this);
    SetAnalysisDescription(*this, QString::fromStdString(FCAnalysis->Description()));
    FAnalysisState = "Edit";
    return true;
}

void TForm1::LoadAnalysis(const QString& path) {
    FCAnalysis.reset();
    FAnalysisState = "Null";
    FCAnalysis = FServices->LoadAnalysis(path.toStdString());
    if (!FCAnalysis) return;
    FCAnalysis->NewAnalysis = false;
    // The file keeps whether an asset is marked up, not by how much; an
    // asset whose pages are not opened again must still carry it to the run.
    for (auto& asset : FCAnalysis->LossOfOperatingAssets().Assets) asset->RestoreWWAdditionalFees();
    // The loader has logged the file it read.
    ShowLoadedAnalysis(*this);
}

void TForm1::CreateBaseline() {
    FBaselineState = "New";
    FCAnalysis.reset();
    bPreviousToggle = false;
    ResetBaselineCreate(*this);
    StartFlow(TPageId::tiBaselineCreate);
}

void TForm1::EditBaseline() {
    FCAnalysis = std::make_unique<TCAnalysis>();
    FCAnalysis->NewAnalysis = true;
    FAnalysisState = "Null";
    FBaselineState = "Edit";
    FDeleteMode = false;
    bPreviousToggle = false;
    ResetBaselineSelect(*this);
    StartFlow(TPageId::tiBaselineSelect);
}

void TForm1::DeleteBaseline() {
    FCAnalysis = std::make_unique<TCAnalysis>();
    FCAnalysis->NewAnalysis = true;
    FAnalysisState = "Null";
    FBaselineState = "Edit";
    FDeleteMode = true;
    ResetBaselineSelect(*this);
    StartFlow(TPageId::tiBaselineSelect);
}

void TForm1::ViewExcel() {
    TFileRequest request;
    request.Filter = QStringLiteral("VELTA Reports (*.xlsx)");
    const QString file = FDesktop.ChooseFile(this, request);
    if (!file.isEmpty()) OpenUrl(QUrl::fromLocalFile(file));
}

void TForm1::OpenDocument(const QString& fileName) {
    const QString path = ProgramFile(fileName);
    if (!QFileInfo::exists(path)) {
        Ui().ShowMessage(TMessageKind::Warning, "The document " + QDir::toNativeSeparators(path).toStdString() +
                                                    " was not found.");
        return;
    }
    OpenUrl(QUrl::fromLocalFile(path));
}

bool TForm1::OpenUrl(const QUrl& url) {
    if (FDesktop.OpenUrl && FDesktop.OpenUrl(url)) return true;
    // Silence here left the planner looking for a workbook nothing showed.
    const std::string where =
        (url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString()).toStdString();
    Ui().ShowMessage(TMessageKind::Warning, "No program on this computer opened " + where +
                                                (url.isLocalFile() ? ". The file is there; open it from that folder "
                                                                     "with a program of your choice."
                                                                   : "."));
    return false;
}

THelpViewer* TForm1::HelpViewer() {
    if (!FHelpViewer) FHelpViewer = new THelpViewer(ProgramFile(QStringLiteral("help")), this);
    return FHelpViewer;
}

void TForm1::btnHelpClick() { HelpViewer()->ShowPageTopic(ActivePageName()); }

void TForm1::closeEvent(QCloseEvent* event) {
    // A baseline being made or edited is the planner's work as much as an
    // analysis is. False: the planner chose to stay, or the save failed.
    const auto keepBaseline = [this] {
        const char* prompt =
            FBaselineState == "New" ? "Save the new Baseline you have started?" : "Save the Baseline you are editing?";
        switch (Ui().Ask(prompt, TButtons::YesNoCancel)) {
            case TAnswer::Yes: return SaveBaselineNow() == TSaveOutcome::Saved;
            case TAnswer::No: return true;
            default: return false;
        }
    };
    const bool baselineShown = FActive == TPageId::tiBaselineEdit || FActive == TPageId::tiBaselineAddressDW ||
                               FActive == TPageId::tiBaselineAddressWW || FActive == TPageId::tiBaselineValuesDW ||
                               FActive == TPageId::tiBaselineValuesWW;
    if (FAnalysisState != "Null" && FCAnalysis) {
        // One started from inside the analysis is asked about first.
        if (baselineShown && FBaselineState != "Null" && !keepBaseline()) {
            event->ignore();
            return;
        }
        switch (Ui().Ask("Save scenario configuration before closing?", TButtons::YesNoCancel)) {
            case TAnswer::Yes:
                if (!SaveAnalysis()) {
                    event->ignore();
                    return;
                }
                FCAnalysis.reset();
                FAnalysisState = "Null";
                break;
            case TAnswer::No: break;
            default: event->ignore(); return;
        }
    } else if (FCAnalysis && !FDeleteMode && FBaselineState != "Null") {
        if (!keepBaseline()) {
            event->ignore();
            return;
        }
        FCAnalysis.reset();
        FBaselineState = "Null";
    }
    event->accept();
}

}  // namespace velta
