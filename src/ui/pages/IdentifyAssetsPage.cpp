#include "ui/pages/IdentifyAssetsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "engine/CAnalysis.h"
#include "foundation/DataModule.h"
#include "foundation/Exceptions.h"
#include "foundation/UserInterface.h"
#include "scenario/AssetDescription.h"
#include "ui/frmMain.h"
#include "ui/pages/AssetConditionPage.h"
#include "ui/pages/AssetNamePage.h"
#include "ui/pages/AssetReplacementPage.h"
#include "ui/pages/PageWidgets.h"

namespace velta {

namespace {

const char* const kEditOrDelete =
    "If you would like to delete or edit an asset you have already identified, select it in the box below and click "
    "\"Edit\" or \"Delete\".";

template <class TPage>
TPage* PageOf(TForm1& form, TPageId id) {
    return dynamic_cast<TPage*>(form.Page(id));
}

}  // namespace

// --- TAssetWork -------------------------------------------------------------

TAsset* TAssetWork::Asset(const TCAnalysis* analysis) const {
    if (!FAsset) return nullptr;
    if (FAsset == FPending.get()) return FAsset;
    // An edited asset is the list's own: it is at hand only while the
    // analysis still lists it.
    if (analysis)
        for (const auto& listed : analysis->LossOfOperatingAssets().Assets)
            if (listed.get() == FAsset) return FAsset;
    return nullptr;
}

void TAssetWork::StartNew(std::unique_ptr<TAsset> asset) {
    FPending = std::move(asset);
    FAsset = FPending.get();
}

void TAssetWork::StartEdit(TAsset& asset) {
    FPending.reset();
    FAsset = &asset;
}

bool TAssetWork::AddPendingTo(TCAnalysis& analysis) {
    if (!FPending || FAsset != FPending.get()) return false;
    analysis.LossOfOperatingAssets().AddAsset(std::move(FPending));
    return true;
}

void TAssetWork::Reset() {
    FPending.reset();
    FAsset = nullptr;
    FTypeChanged = false;
}

void TAssetWork::FinishSave(TCAnalysis& analysis, bool adding, bool complete,
                            const std::vector<std::string>& invalid) {
    TAsset* asset = Asset(&analysis);
    if (!asset) return;
    const std::string quoted = asset->AssetName.empty() ? std::string() : " \"" + asset->AssetName + "\"";
    if (adding && asset == FPending.get()) {
        if (complete && invalid.empty()) AddPendingTo(analysis);
        else Ui().ShowMessage(TMessageKind::Warning, "The new asset" + quoted + " is not complete and will not be saved.");
        return;
    }
    if (invalid.empty()) return;
    std::string text = "These entries are not valid and will not be saved; the asset" + quoted + " keeps its earlier values:";
    for (const std::string& entry : invalid) text += "\n" + entry;
    Ui().ShowMessage(TMessageKind::Warning, text);
}

const TAssetDescription* TAssetWork::Descriptions() {
    if (!FAD && TDataMod::HasCurrent()) {
        FAD = std::make_unique<TAssetDescription>();
        FAD->readAssetClassDescription();
        FAD->readAssetTypeDescription();
    }
    return FAD.get();
}

TAssetWork& AssetWork(TForm1& form) {
    auto* page = PageOf<TIdentifyAssetsPage>(form, TPageId::tiIdentifyAssets);
    if (!page) throw Exception("AssetWork: the asset list page is missing.");
    return page->Work();
}

// --- TIdentifyAssetsPage ----------------------------------------------------

TIdentifyAssetsPage::TIdentifyAssetsPage(TPageId id, TForm1& form) : TWizardPage(id, form) {
    lblNonOperationalInstructions = MakeText(QStringLiteral("lblNonOperationalInstructions"), {}, Body());
    QLabel* heading = MakeText(QStringLiteral("lblNonOperationalAssets"), QStringLiteral("Non-operational Assets"),
                               Body(), "sectionTitle");
    lbxAssets = new QListWidget(Body());
    lbxAssets->setObjectName(QStringLiteral("lbxAssets"));
    lbxAssets->setMinimumHeight(200);
    lbxAssets->setMaximumWidth(520);

    auto* buttons = new QWidget(Body());
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [buttons, row](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption), buttons);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
        return button;
    };
    btnAddAsset = makeButton("btnAddAsset", "Add");
    btnEditAsset = makeButton("btnEditAsset", "Edit");
    btnDeleteAsset = makeButton("btnDeleteAsset", "Delete");
    row->addStretch(1);

    int at = 0;
    for (QWidget* w : {static_cast<QWidget*>(lblNonOperationalInstructions), static_cast<QWidget*>(heading),
                       static_cast<QWidget*>(lbxAssets), buttons})
        BodyLayout()->insertWidget(at++, w);

    connect(lbxAssets, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lbxAssets, &QListWidget::itemDoubleClicked, this, [this] { btnEditAssetClick(); });
    connect(btnAddAsset, &QPushButton::clicked, this, [this] { btnAddAssetClick(); });
    connect(btnEditAsset, &QPushButton::clicked, this, [this] { btnEditAssetClick(); });
    connect(btnDeleteAsset, &QPushButton::clicked, this, [this] { btnDeleteAssetClick(); });
    UpdateButtons();
}

TIdentifyAssetsPage::~TIdentifyAssetsPage() = default;

void TIdentifyAssetsPage::Enter() {
    const TCAnalysis* analysis = Form().Analysis();
    const bool gas = analysis && analysis->ScenarioType() == stHazardousGas;
    const QString first =
        gas ? QStringLiteral("In addition to public health effects, the hazardous gas leak may damage assets. Use the "
                             "\"Add\" button to add up to 10 assets affected by this event. Use the \"Edit\" or "
                             "\"Delete\" buttons to modify existing assets.")
            : QStringLiteral("The event you are analyzing may result in multiple operational assets being destroyed, "
                             "damaged, and/or made inoperative. VELTA will allow you to specify up to 10 of these "
                             "assets.  Use the \"Add\" button below to add an asset to the list of assets affected by "
                             "the event.");
    lblNonOperationalInstructions->setText(first + QStringLiteral("\r\n\r\n") + QString::fromLatin1(kEditOrDelete));
    RefreshList();
}

void TIdentifyAssetsPage::RefreshList() {
    TListWidgetControl control(lbxAssets);
    if (const TCAnalysis* analysis = Form().Analysis()) analysis->LossOfOperatingAssets().RefreshListBox(control);
    else control.Clear();
    UpdateButtons();
}

void TIdentifyAssetsPage::UpdateButtons() {
    const bool selected = lbxAssets->currentRow() >= 0 && !lbxAssets->selectedItems().isEmpty();
    btnEditAsset->setEnabled(selected);
    btnDeleteAsset->setEnabled(selected);
}

void TIdentifyAssetsPage::ClearAssetPages() {
    if (auto* name = PageOf<TAssetNamePage>(Form(), TPageId::tiAssetName)) name->ClearTypes();
    if (auto* condition = PageOf<TAssetConditionPage>(Form(), TPageId::tiAssetCondition)) condition->Clear();
    if (auto* cost = PageOf<TAssetReplacementPage>(Form(), TPageId::tiAssetReplacement)) cost->ClearCost();
}

void TIdentifyAssetsPage::btnAddAssetClick() {
    TCAnalysis* analysis = Form().Analysis();
    if (!analysis) return;
    Form().SetAssetState("Add");
    auto* namePage = PageOf<TAssetNamePage>(Form(), TPageId::tiAssetName);
    if (namePage) namePage->ClearName();
    ClearAssetPages();
    TLossOfOperatingAssets& list = analysis->LossOfOperatingAssets();
    if (list.Count() >= static_cast<std::size_t>(kMaxAssetsPerScenario)) {
        Ui().ShowMessage(TMessageKind::Information, "Sorry, only up to 10 assets can be analyzed in one scenario.");
        return;
    }
    auto asset = std::make_unique<TAsset>();
    asset->SystemType = analysis->SystemType();
    for (const auto& listed : list.Assets) asset->OtherNames.push_back(listed->AssetName);
    asset->LoadAssetClasses();
    if (namePage) namePage->SetupClasses(*asset);
    FWork.StartNew(std::move(asset));
    FWork.FTypeChanged = false;
    Form().GoToPage(TPageId::tiAssetName);
}

void TIdentifyAssetsPage::btnEditAssetClick() {
    TCAnalysis* analysis = Form().Analysis();
    Form().SetAssetState("Edit");
    const int row = lbxAssets->currentRow();
    if (!analysis || row < 0 || row >= static_cast<int>(analysis->LossOfOperatingAssets().Count())) return;
    TAsset& asset = analysis->LossOfOperatingAssets().Asset(static_cast<std::size_t>(row));
    asset.OtherNames.clear();
    for (const auto& listed : analysis->LossOfOperatingAssets().Assets)
        if (listed->AssetName != asset.AssetName) asset.OtherNames.push_back(listed->AssetName);
    asset.SystemType = analysis->SystemType();
    FWork.StartEdit(asset);
    // Every asset is shown as it stands, whether entered in this session or
    // read from a file, so that saving the pages never writes another
    // asset's answers into it.
    if (auto* name = PageOf<TAssetNamePage>(Form(), TPageId::tiAssetName)) {
        name->SetupClasses(asset);
        name->ShowAssetNames(asset);
        name->ShowAssetClassAndTypes(asset);
    }
    if (auto* condition = PageOf<TAssetConditionPage>(Form(), TPageId::tiAssetCondition)) condition->ShowAsset(asset);
    if (auto* cost = PageOf<TAssetReplacementPage>(Form(), TPageId::tiAssetReplacement)) cost->ShowCost(asset);
    FWork.FTypeChanged = false;
    Form().GoToPage(TPageId::tiAssetName);
    RefreshList();
}

void TIdentifyAssetsPage::btnDeleteAssetClick() {
    TCAnalysis* analysis = Form().Analysis();
    const int row = lbxAssets->currentRow();
    if (!analysis || row < 0 || row >= static_cast<int>(analysis->LossOfOperatingAssets().Count())) return;
    const std::string name = analysis->LossOfOperatingAssets().Asset(static_cast<std::size_t>(row)).AssetName;
    if (Ui().Ask("Delete asset: " + name + "?", TButtons::YesNo) != TAnswer::Yes) return;
    analysis->LossOfOperatingAssets().RemoveAssetAtIndex(row);
    RefreshList();
}

bool TIdentifyAssetsPage::CommitNext() {
    const TCAnalysis* analysis = Form().Analysis();
    if (analysis && analysis->ScenarioType() != stHazardousGas && analysis->LossOfOperatingAssets().Count() == 0) {
        Ui().ShowMessage(TMessageKind::Warning, "You must identify at least one asset for this analysis.");
        return false;
    }
    return true;
}

}  // namespace velta
