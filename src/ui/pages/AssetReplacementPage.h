#pragma once
// tiAssetReplacement: the replacement cost, proposed from the cost curves
// and open to the planner's own figure, and for wastewater assets the 46 %
// mark-up for indirect costs.
#include "ui/WizardPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velta {

class TAsset;

class TAssetReplacementPage : public TWizardPage {
    Q_OBJECT
public:
    TAssetReplacementPage(TPageId id, TForm1& form);

    void Enter() override;
    bool CommitNext() override;
    void StoreAnswers() override;
    QWidget* FirstControl() const override;

    QLineEdit* CostField() const { return edtDollars; }
    QLabel* Instruction() const { return lblPg4RepairIns; }
    QCheckBox* FeeBox() const { return ckbxAdditionalFees; }
    QLabel* FeeValue() const { return lblWWFees; }

    // Proposes the cost of the asset's type and size: 0, or -1 when the
    // size lies below the cost curve.
    int PrepareReplacementCost(TAsset& asset);
    void ShowCost(const TAsset& asset);
    void ClearCost();
    void ckbxAdditionalFeesClick();

private:
    void ShowAdditionalFees();
    void ShowFeeValue(bool visible);

    QLabel* lblAssetName2 = nullptr;
    QLabel* lblPg4RepairIns = nullptr;
    QLineEdit* edtDollars = nullptr;
    QCheckBox* ckbxAdditionalFees = nullptr;
    QLabel* lblFeesNote = nullptr;
    QLabel* lblWWFeesCaption = nullptr;
    QLabel* lblWWFees = nullptr;
};

}  // namespace velta
