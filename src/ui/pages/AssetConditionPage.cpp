#include "ui/pages/AssetConditionPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "engine/CAnalysis.h"
#include "foundation/NumberFormat.h"
#include "foundation/UserInterface.h"
#include "ui/FieldCheckBinder.h"
#include "ui/frmMain.h"
#include "ui/pages/AssetReplacementPage.h"
#include "ui/pages/IdentifyAssetsPage.h"
#include "ui/pages/PageWidgets.h"

namespace velta {

namespace {

struct TPrompts {
    const char* Units;
    const char* Instruction;
    const char* Prompt;
    const char* UnitsText;
};

const char* const kDiameterIns =
    "Please enter the diameter of this asset in inches. This input will be used to estimate asset repair or "
    "replacement cost for your utility.";

const TPrompts kPrompts[] = {
    {"MGD",
     "Enter the average daily (non peak) flow in MGD for this asset. This input will be used to estimate asset repair "
     "or replacement cost for your utility.",
     "Enter the average daily (non peak) flow in MGD.", "MGD"},
    {"MG",
     "Enter the capacity (MG) of this asset. This input will be used to estimate asset repair or replacement cost for "
     "your utility.",
     "Enter the capacity (MG) of this asset.", "MG"},
    {"PopulationServed",
     "Please enter the population this asset serves. This input will be used to estimate asset repair or replacement "
     "cost for your utility.",
     "Enter the population served by this asset.", "People served"},
    {"Kilowatts",
     "Please enter the capacity of this asset in kilowatts. This input will be used to estimate asset repair or "
     "replacement cost for your utility.",
     "Enter the capacity in kilowatts of this asset.", "Kilowatts"},
    {"Diameter", kDiameterIns, "Enter the diameter in inches of this asset.", "Inches"},
    {"LengthAndDiameter", kDiameterIns, "Enter the diameter in inches of this asset.", "Inches"},
};

QString GeneralText(double value) {
    return value == 0 ? QString() : QString::fromStdString(FormatGeneral(value));
}

}  // namespace

TAssetConditionPage::TAssetConditionPage(TPageId id, TForm1& form) : TWizardPage(id, form) {
    lblAssetName1 = MakeText(QStringLiteral("lblAssetName1"), {}, Body(), "sectionTitle");
    auto* instances = new QWidget(Body());
    auto* row = new QHBoxLayout(instances);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* instancesPrompt = MakeText(QStringLiteral("lblNumInstances"),
                                       QStringLiteral("Enter how many of these assets are non-operational:"), instances);
    instancesPrompt->setWordWrap(false);
    row->addWidget(instancesPrompt);
    edtNumInstances = MakeEdit(QStringLiteral("edtNumInstances"), instances, 90);
    row->addWidget(edtNumInstances);
    row->addStretch(1);
    rgCondition = new TRadioGroup(QStringLiteral("rgCondition"), {},
                                  {QStringLiteral("Non-operational but undamaged"),
                                   QStringLiteral("Non-operational and needs to be replaced")},
                                  Body());

    pnlSize = new QWidget(Body());
    pnlSize->setObjectName(QStringLiteral("pnlSize"));
    auto* size = new QGridLayout(pnlSize);
    size->setContentsMargins(0, 0, 0, 0);
    size->addWidget(MakeText(QStringLiteral("lblSizeIntro"),
                             QStringLiteral("VELTA estimates the cost to replace the asset from its size."), pnlSize),
                    0, 0, 1, 3);
    lblPg3ParameterIns = MakeText(QStringLiteral("lblPg3ParameterIns"), {}, pnlSize);
    lblAssetCapacity = MakeText(QStringLiteral("lblAssetCapacity"), {}, pnlSize);
    lblAssetCapacity->setWordWrap(false);
    edtParameter = MakeEdit(QStringLiteral("edtParameter"), pnlSize, 120);
    lblPg3ParameterUnits = MakeText(QStringLiteral("lblPg3ParameterUnits"), {}, pnlSize);
    size->addWidget(lblPg3ParameterIns, 1, 0, 1, 3);
    size->addWidget(lblAssetCapacity, 2, 0);
    size->addWidget(edtParameter, 2, 1);
    size->addWidget(lblPg3ParameterUnits, 2, 2);
    pnlSize2 = new QWidget(pnlSize);
    auto* second = new QHBoxLayout(pnlSize2);
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(MakeText(QStringLiteral("lblPg3Parameter2Ins"), QStringLiteral("Enter the length in feet of this asset:"),
                               pnlSize2));
    edtParameter2 = MakeEdit(QStringLiteral("edtParameter2"), pnlSize2, 120);
    second->addWidget(edtParameter2);
    second->addWidget(MakeText(QStringLiteral("lblPg3Parameter2Units"), QStringLiteral("Feet"), pnlSize2));
    second->addStretch(1);
    size->addWidget(pnlSize2, 3, 0, 1, 3);
    size->setColumnStretch(2, 1);

    int at = 0;
    for (QWidget* w : {static_cast<QWidget*>(lblAssetName1), instances, static_cast<QWidget*>(rgCondition), pnlSize})
        BodyLayout()->insertWidget(at++, w);
    pnlSize->hide();

    TFieldCheckBinder::BindInteger(edtNumInstances, {}, kMaxIntegerField, [this] { edtNumInstancesAccepted(); });
    TFieldCheckBinder::BindFloat(edtParameter);
    TFieldCheckBinder::BindFloat(edtParameter2);
    connect(rgCondition, &TRadioGroup::Clicked, this, [this] { rgConditionClick(true); });
}

QWidget* TAssetConditionPage::FirstControl() const { return edtNumInstances; }

bool TAssetConditionPage::AlternateRoute() const { return rgCondition->ItemIndex() == kUndamaged; }

void TAssetConditionPage::edtNumInstancesAccepted() {
    if (edtNumInstances->text().isEmpty() || ReadInteger(edtNumInstances->text().toStdString()) != 0) return;
    Ui().ShowMessage(TMessageKind::Warning, "Number of non-operational assets must be greater than 0.");
    edtNumInstances->setFocus(Qt::OtherFocusReason);
}

void TAssetConditionPage::ShowAsset(const TAsset& asset) {
    edtNumInstances->setText(QString::number(asset.NumInstances));
    rgCondition->SetItemIndex(static_cast<int>(asset.Condition));
    edtParameter->setText(QString::fromStdString(FormatGeneral(asset.Parameter)));
    edtParameter2->setText(GeneralText(asset.Parameter2));
}

void TAssetConditionPage::Clear() {
    edtNumInstances->clear();
    edtParameter->clear();
    edtParameter2->clear();
    rgCondition->SetItemIndex(-1);
    HideSizeSection();
}

void TAssetConditionPage::HideSizeSection() { pnlSize->hide(); }

void TAssetConditionPage::Enter() {
    const TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    lblAssetName1->setText(asset ? QString::fromStdString(asset->AssetName) : QString());
    rgConditionClick(false);
    Form().SetNextCaption(QStringLiteral("Next"));
}

bool TAssetConditionPage::ShowAssetParameterPrompts(TAsset& asset) {
    pnlSize2->hide();
    const std::string units = asset.Units();
    const TPrompts* prompts = nullptr;
    for (const TPrompts& p : kPrompts)
        if (units == p.Units) prompts = &p;
    if (!prompts) return false;
    lblPg3ParameterIns->setText(QString::fromLatin1(prompts->Instruction));
    lblAssetCapacity->setText(QString::fromLatin1(prompts->Prompt));
    lblPg3ParameterUnits->setText(QString::fromLatin1(prompts->UnitsText));
    // The fields keep what the planner typed: Edit filled them from the
    // asset, and a new class emptied them.
    pnlSize2->setVisible(units == "LengthAndDiameter");
    return true;
}

void TAssetConditionPage::rgConditionClick(bool fromPlanner) {
    const int condition = rgCondition->ItemIndex();
    TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    Form().SetNextCaption(condition == kUndamaged ? QStringLiteral("Save") : QStringLiteral("Next"));
    if (condition != kNeedsReplacing || !asset || asset->AssetType().empty()) {
        HideSizeSection();
        return;
    }
    // A fixed-price type asks no size. (The chemical-storage types that do
    // have a size curve ask it like any other, or no cost could be proposed.)
    if (ShowAssetParameterPrompts(*asset)) {
        pnlSize->show();
        return;
    }
    HideSizeSection();
    const bool chemicalStorage = asset->AssetClass() == "Chemical Storage";
    const std::int32_t count = ReadInteger(edtNumInstances->text().toStdString());
    // The planner's click moves on once the count is given; entering the
    // page never does, so that Previous from the cost page can come back.
    if (!fromPlanner || chemicalStorage || count <= 0) return;
    asset->Condition = acNeedsReplacing;
    asset->NumInstances = count;
    auto* cost = dynamic_cast<TAssetReplacementPage*>(Form().Page(TPageId::tiAssetReplacement));
    if (cost && cost->PrepareReplacementCost(*asset) == 0) Form().GoToPage(TPageId::tiAssetReplacement);
}

// The save offered on leaving: no check blocks it; an entry Next would refuse
// stays out of the asset. An asset to replace gets the cost its cost page
// would propose for the size shown, as if the planner had gone on to it.
void TAssetConditionPage::StoreAnswers() {
    TCAnalysis* analysis = Form().Analysis();
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(analysis);
    if (!asset || !analysis) return;
    std::vector<std::string> invalid;
    const auto entry = [](const char* label, const QString& text) {
        return std::string(label) + ": " + (text.isEmpty() ? std::string("(empty)") : text.toStdString());
    };
    std::int32_t count = 0;
    if (TryReadTypedInteger(edtNumInstances->text().toStdString(), count) && count > 0) asset->NumInstances = count;
    else invalid.push_back(entry("Number of non-operational assets", edtNumInstances->text()));
    const int condition = rgCondition->ItemIndex();
    if (condition == kUndamaged) {
        asset->Condition = acUndamaged;
        asset->Cost = 0;
        asset->WWAdditionalFees = 0;
        asset->HasAdditionalFees = false;
        work.FinishSave(*analysis, Form().AssetState() == "Add", true, invalid);
        return;
    }
    if (condition != kNeedsReplacing || asset->AssetType().empty()) {
        work.FinishSave(*analysis, Form().AssetState() == "Add", false, invalid);
        return;
    }
    asset->Condition = acNeedsReplacing;
    const std::string units = asset->Units();
    const std::string sizeLabel = "Size (" + lblPg3ParameterUnits->text().toStdString() + ")";
    const double earlierSize = asset->Parameter;
    const double earlierLength = asset->Parameter2;
    double size = 0;
    if (units != "None") {
        if (TryReadTypedFloat(edtParameter->text().toStdString(), size) && !edtParameter->text().isEmpty() &&
            size >= asset->ParameterMin())
            asset->Parameter = size;
        else
            invalid.push_back(entry(sizeLabel.c_str(), edtParameter->text()) + " (at least " +
                              FormatGeneral(asset->ParameterMin()) + ")");
    }
    double length = 0;
    if (units == "LengthAndDiameter") {
        if (TryReadTypedFloat(edtParameter2->text().toStdString(), length) && !edtParameter2->text().isEmpty())
            asset->Parameter2 = length;
        else
            invalid.push_back(entry("Length (Feet)", edtParameter2->text()));
    }
    if (asset->Parameter != earlierSize || asset->Parameter2 != earlierLength) work.FTypeChanged = true;
    bool costed = false;
    auto* cost = dynamic_cast<TAssetReplacementPage*>(Form().Page(TPageId::tiAssetReplacement));
    if (invalid.empty() && cost) {
        if (cost->PrepareReplacementCost(*asset) == -1) {
            // Below the cost curve: Next would refuse the size.
            invalid.push_back(entry(sizeLabel.c_str(), edtParameter->text()) + " (too small for a cost estimate)");
            asset->Parameter = earlierSize;
            asset->Parameter2 = earlierLength;
        } else if (!cost->CostField()->text().isEmpty()) {
            asset->Cost = ReadFloat(cost->CostField()->text().toStdString());
            costed = true;
        }
    }
    work.FinishSave(*analysis, Form().AssetState() == "Add", costed, invalid);
}

bool TAssetConditionPage::CommitNext() {
    TCAnalysis* analysis = Form().Analysis();
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(analysis);
    if (edtNumInstances->text().isEmpty()) {
        Ui().ShowMessage(TMessageKind::Warning, "Please indicate the number of instances this asset represents.");
        return false;
    }
    const int condition = rgCondition->ItemIndex();
    if (condition < 0) {
        Ui().ShowMessage(TMessageKind::Warning, "Please indicate if this asset is undamaged or needs to be replaced.");
        return false;
    }
    if (!asset || !analysis) return true;
    if (condition == kUndamaged) {
        asset->Condition = acUndamaged;
        asset->NumInstances = ReadInteger(edtNumInstances->text().toStdString());
        // Nothing is replaced: a cost proposed for an earlier condition
        // must not reach the capital charge.
        asset->Cost = 0;
        asset->WWAdditionalFees = 0;
        asset->HasAdditionalFees = false;
        if (Form().AssetState() == "Add") work.AddPendingTo(*analysis);
        return true;
    }
    const std::string units = asset->Units();
    const bool sized = units != "None";
    const double size = ReadFloat(edtParameter->text().toStdString());
    if (sized && edtParameter->text().isEmpty()) {
        Ui().ShowMessage(TMessageKind::Warning, "Please fill out all information on this page.");
        return false;
    }
    if (sized && size < asset->ParameterMin()) {
        edtParameter->clear();
        Ui().ShowMessage(TMessageKind::Warning,
                         "Please enter a number equal to or greater than " + FormatGeneral(asset->ParameterMin()));
        return false;
    }
    if (units == "LengthAndDiameter" && edtParameter2->text().isEmpty()) {
        Ui().ShowMessage(TMessageKind::Warning, "Please enter a length.");
        return false;
    }
    if (sized) {
        if (size != asset->Parameter) work.FTypeChanged = true;
        asset->Parameter = size;
    }
    if (units == "LengthAndDiameter") {
        const double length = ReadFloat(edtParameter2->text().toStdString());
        if (length != asset->Parameter2) work.FTypeChanged = true;
        asset->Parameter2 = length;
    }
    asset->Condition = acNeedsReplacing;
    asset->NumInstances = ReadInteger(edtNumInstances->text().toStdString());
    auto* cost = dynamic_cast<TAssetReplacementPage*>(Form().Page(TPageId::tiAssetReplacement));
    if (cost && cost->PrepareReplacementCost(*asset) == -1) {
        Ui().ShowMessage(TMessageKind::Warning, units == "LengthAndDiameter" ? "The diameter for this asset is too small."
                                                                             : "The parameter for this asset is too small.");
        return false;
    }
    return true;
}

}  // namespace velta
