#include "ui/pages/AssetReplacementPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "engine/CAnalysis.h"
#include "foundation/NumberFormat.h"
#include "ui/FieldCheckBinder.h"
#include "ui/frmMain.h"
#include "ui/pages/AssetConditionPage.h"
#include "ui/pages/AssetNamePage.h"
#include "ui/pages/IdentifyAssetsPage.h"
#include "ui/pages/PageWidgets.h"

namespace velta {

namespace {

const char* const kLineBreaks = "\n\n";

std::string LabourSentences() {
    return std::string("If the repair/replacement of the asset(s) requires additional labor or contracting costs, ") +
           "please input the values in the \"Additional Daily Cost\" screen, " +
           "in which you will be prompted on a subsequent screen.";
}

std::string EstimateText(const TAsset& asset, double total) {
    const bool wastewater = asset.SystemType == sttWastewater;
    std::string text = "VELTA estimates that it would cost $" +
                       (wastewater ? ReplacementCostFieldText(asset, total) : FormatRoundedThousands(total)) + " to replace " +
                       std::to_string(asset.NumInstances) + " " + asset.AssetName + " asset(s). ";
    if (wastewater) {
        text += std::string("The cost does not include other items such as mobilization, site preparation, ") +
                "site electrical, yard piping, miscellaneous costs, legal, engineering design, " +
                "inspections, contingency, technical, land, interest during construction. " +
                "The cost only estimates the price of materials and utility-led construction.";
    } else {
        text += std::string("The cost does not include non-capital line items like interest payments or financing. ") +
                "The cost only estimates the price of design, materials, and utility-led installation. ";
    }
    text += kLineBreaks + LabourSentences() + kLineBreaks + "The VELTA default cost value can be replaced, if desired.";
    if (wastewater)
        text += std::string(kLineBreaks) +
                "If desired, please use the checkbox below to add a 46% mark-up to the cost to account for " +
                "additional indirect costs (not including subsequent labor).";
    return text;
}

}  // namespace

TAssetReplacementPage::TAssetReplacementPage(TPageId id, TForm1& form) : TWizardPage(id, form) {
    lblAssetName2 = MakeText(QStringLiteral("lblAssetName2"), {}, Body(), "sectionTitle");
    // The narrow column is its row's doing, not the page's: the page then
    // reserves the lines the text needs at that width, and a short page
    // that scrolls cuts none of them.
    auto* column = new QWidget(Body());
    auto* columnRow = new QHBoxLayout(column);
    columnRow->setContentsMargins(0, 0, 0, 0);
    lblPg4RepairIns = MakeText(QStringLiteral("lblPg4RepairIns"), {}, column);
    lblPg4RepairIns->setMaximumWidth(685);
    columnRow->addWidget(lblPg4RepairIns);
    columnRow->addStretch(1);
    auto* fields = new QWidget(Body());
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    edtDollars = MakeEdit(QStringLiteral("edtDollars"), fields, 160);
    QLabel* costPrompt = MakeText(QStringLiteral("lblDollars"), QStringLiteral("Replacement cost ($):"), fields);
    costPrompt->setWordWrap(false);
    grid->addWidget(costPrompt, 0, 0);
    grid->addWidget(edtDollars, 0, 1, Qt::AlignLeft);
    ckbxAdditionalFees = new QCheckBox(QStringLiteral("Add a 46% mark-up for indirect costs"), fields);
    ckbxAdditionalFees->setObjectName(QStringLiteral("ckbxAdditionalFees"));
    lblFeesNote = MakeText(QStringLiteral("lblFeesNote"),
                           QStringLiteral("Check the box to add a 46% mark-up to account for indirect costs associated "
                                          "with engineering design, licensing, and other fees."),
                           fields);
    lblWWFeesCaption = MakeText(QStringLiteral("lblWWFeesCaption"), QStringLiteral("Additional fees ($):"), fields);
    lblWWFees = MakeText(QStringLiteral("lblWWFees"), {}, fields);
    grid->addWidget(lblFeesNote, 1, 0, 1, 3);
    grid->addWidget(ckbxAdditionalFees, 2, 0, 1, 3);
    grid->addWidget(lblWWFeesCaption, 3, 0);
    grid->addWidget(lblWWFees, 3, 1);
    grid->setColumnStretch(2, 1);
    int at = 0;
    for (QWidget* w : {static_cast<QWidget*>(lblAssetName2), column, fields})
        BodyLayout()->insertWidget(at++, w);

    // A cost typed after the mark-up was chosen carries its mark-up along.
    TFieldCheckBinder::BindFloat(edtDollars, {}, kMaxFloatField, [this] {
        if (ckbxAdditionalFees->isVisible() && ckbxAdditionalFees->isChecked()) ckbxAdditionalFeesClick();
    });
    connect(ckbxAdditionalFees, &QCheckBox::clicked, this, [this] { ckbxAdditionalFeesClick(); });
}

QWidget* TAssetReplacementPage::FirstControl() const { return edtDollars; }

void TAssetReplacementPage::ShowCost(const TAsset& asset) {
    edtDollars->setText(QString::fromStdString(FormatTwoDecimals(asset.Cost)));
}

void TAssetReplacementPage::ClearCost() {
    edtDollars->clear();
    lblWWFees->clear();
}

int TAssetReplacementPage::PrepareReplacementCost(TAsset& asset) {
    TAssetWork& work = AssetWork(Form());
    const TCurrency estimate = asset.EstimatedReplacementCost();
    if (estimate < 0) return -1;
    const double cost = CurrencyToDollars(estimate);
    if (cost < 0.01) {
        lblPg4RepairIns->setText(asset.AssetType() == kOtherChoice
                                     ? QStringLiteral("Please enter your estimate of the cost to repair or replace the "
                                                      "asset.")
                                     : QStringLiteral("The MGD input value provided falls outside the range for which "
                                                      "VELTA can estimate cost for the asset. Please enter your own "
                                                      "cost estimate, or go back to revise the MGD input value."));
        if (work.FTypeChanged) ClearCost();
        work.FTypeChanged = false;
        return 0;
    }
    const double total = cost * asset.NumInstances;
    lblPg4RepairIns->setText(QString::fromStdString(EstimateText(asset, total)));
    if (!work.FTypeChanged && !edtDollars->text().isEmpty()) {
        // The planner's own figure stays.
        asset.ReplacementCost = CurrencyFromDollars(ReadFloat(edtDollars->text().toStdString()),
                                                    "TAssetReplacementPage.PrepareReplacementCost");
        return 0;
    }
    edtDollars->setText(QString::fromStdString(ReplacementCostFieldText(asset, total)));
    work.FTypeChanged = false;
    return 0;
}

void TAssetReplacementPage::ShowFeeValue(bool visible) {
    lblWWFeesCaption->setVisible(visible);
    lblWWFees->setVisible(visible);
}

void TAssetReplacementPage::ShowAdditionalFees() {
    TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    const bool wastewater = asset && asset->SystemType == sttWastewater;
    ckbxAdditionalFees->setVisible(wastewater);
    lblFeesNote->setVisible(wastewater);
    if (!wastewater) {
        ShowFeeValue(false);
        return;
    }
    ckbxAdditionalFees->setChecked(asset->HasAdditionalFees);
    ShowFeeValue(asset->HasAdditionalFees);
    if (asset->HasAdditionalFees) {
        // The mark-up is on the cost shown, as the box's click computes it.
        asset->ComputeWWAdditionalFees(ReadFloat(edtDollars->text().toStdString()));
        lblWWFees->setText(QString::fromStdString(FormatRoundedThousands(asset->WWAdditionalFees)));
    } else {
        asset->WWAdditionalFees = 0;
    }
}

void TAssetReplacementPage::ckbxAdditionalFeesClick() {
    TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    if (!asset) return;
    const bool checked = ckbxAdditionalFees->isChecked();
    ShowFeeValue(checked);
    asset->HasAdditionalFees = checked;
    if (checked) {
        asset->ComputeWWAdditionalFees(ReadFloat(edtDollars->text().toStdString()));
        lblWWFees->setText(QString::fromStdString(FormatRoundedThousands(asset->WWAdditionalFees)));
    } else {
        asset->WWAdditionalFees = 0;
    }
}

void TAssetReplacementPage::Enter() {
    const TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    lblAssetName2->setText(asset ? QString::fromStdString(asset->AssetName) : QString());
    ShowAdditionalFees();
}

// The save offered on leaving: the earlier asset pages were passed with
// Next, so the cost is what is left; an empty cost stays out of the asset.
void TAssetReplacementPage::StoreAnswers() {
    TCAnalysis* analysis = Form().Analysis();
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(analysis);
    if (!asset || !analysis) return;
    std::vector<std::string> invalid;
    double dollars = 0;
    if (!edtDollars->text().isEmpty() && TryReadTypedFloat(edtDollars->text().toStdString(), dollars)) {
        asset->Cost = dollars;
        const bool fees = asset->SystemType == sttWastewater && ckbxAdditionalFees->isChecked();
        asset->HasAdditionalFees = fees;
        asset->WWAdditionalFees = fees ? ReadFloat(lblWWFees->text().toStdString()) : 0;
    } else {
        invalid.push_back("Replacement cost ($): " +
                          (edtDollars->text().isEmpty() ? std::string("(empty)") : edtDollars->text().toStdString()));
    }
    work.FinishSave(*analysis, Form().AssetState() == "Add", true, invalid);
}

bool TAssetReplacementPage::CommitNext() {
    TCAnalysis* analysis = Form().Analysis();
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(analysis);
    if (!asset || !analysis) return true;
    auto* names = dynamic_cast<TAssetNamePage*>(Form().Page(TPageId::tiAssetName));
    auto* condition = dynamic_cast<TAssetConditionPage*>(Form().Page(TPageId::tiAssetCondition));
    if (names) {
        asset->AssetName = names->NameField()->text().toStdString();
        asset->SetAssetClass(names->ClassBox()->currentText().toStdString());
        QListWidgetItem* type = names->TypeList()->currentItem();
        asset->SetAssetType(type ? type->text().toStdString() : std::string());
    }
    if (condition) {
        asset->NumInstances = ReadInteger(condition->InstancesField()->text().toStdString());
        if (condition->Condition()->ItemIndex() >= 0)
            asset->Condition = static_cast<TAssetCondition>(condition->Condition()->ItemIndex());
        asset->Parameter = ReadFloat(condition->SizeField()->text().toStdString());
        asset->Parameter2 = ReadFloat(condition->LengthField()->text().toStdString());
    }
    asset->Cost = ReadFloat(edtDollars->text().toStdString());
    const bool fees = asset->SystemType == sttWastewater && ckbxAdditionalFees->isChecked();
    asset->HasAdditionalFees = fees;
    asset->WWAdditionalFees = fees ? ReadFloat(lblWWFees->text().toStdString()) : 0;
    if (Form().AssetState() == "Add") work.AddPendingTo(*analysis);
    return true;
}

}  // namespace velta
