#pragma once
// tiAssetCondition: how many of the asset are out of operation, whether
// they need replacing, and the size the cost estimate is computed from.
#include "ui/WizardPage.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace velta {

class TAsset;
class TRadioGroup;

class TAssetConditionPage : public TWizardPage {
    Q_OBJECT
public:
    TAssetConditionPage(TPageId id, TForm1& form);

    void Enter() override;
    bool CommitNext() override;
    void StoreAnswers() override;
    bool AlternateRoute() const override;
    QWidget* FirstControl() const override;

    static constexpr int kUndamaged = 0;
    static constexpr int kNeedsReplacing = 1;

    QLineEdit* InstancesField() const { return edtNumInstances; }
    TRadioGroup* Condition() const { return rgCondition; }
    QLineEdit* SizeField() const { return edtParameter; }
    QLineEdit* LengthField() const { return edtParameter2; }

    void ShowAsset(const TAsset& asset);
    void Clear();
    // fromPlanner: a click, which may move straight on to the cost page.
    void rgConditionClick(bool fromPlanner);

private:
    // False when the type needs no size (the cost is fixed by the data).
    bool ShowAssetParameterPrompts(TAsset& asset);
    void HideSizeSection();
    void edtNumInstancesAccepted();

    QLabel* lblAssetName1 = nullptr;
    QLineEdit* edtNumInstances = nullptr;
    TRadioGroup* rgCondition = nullptr;
    QWidget* pnlSize = nullptr;
    QLabel* lblPg3ParameterIns = nullptr;
    QLabel* lblAssetCapacity = nullptr;
    QLineEdit* edtParameter = nullptr;
    QLabel* lblPg3ParameterUnits = nullptr;
    QWidget* pnlSize2 = nullptr;
    QLineEdit* edtParameter2 = nullptr;
};

}  // namespace velta
