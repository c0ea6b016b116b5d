#pragma once
// tiHazardousGas: what is released, from what, how, where, the evacuation
// and the terrain. Leaving it looks up the population density of the
// release's county and runs the public-health analysis.
#include "ui/WizardPage.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace velta {

class TCAnalysis;
class TRadioGroup;

class THazardousGasPage : public TWizardPage {
    Q_OBJECT
public:
    THazardousGasPage(TPageId id, TForm1& form);

    void Enter() override;
    bool CommitNext() override;
    void StoreAnswers() override;
    // Coming back with Next shows the model: what was typed goes there first.
    void CommitPrevious() override { StoreAnswers(); }
    void ClearOnHome() override { ClearGasPage(); }

    TRadioGroup* rgHazardousGas = nullptr;
    TRadioGroup* rgSourceOfGasRelease = nullptr;
    TRadioGroup* rgGasReleaseType = nullptr;
    QWidget* pnlPlumeAddress = nullptr;
    QLineEdit* edtPlumeStreet = nullptr;
    QLineEdit* edtPlumeCity = nullptr;
    QComboBox* cmbxPlumeState = nullptr;
    QLineEdit* edtPlumeZip = nullptr;
    TRadioGroup* rgReleaseLocation = nullptr;
    QLineEdit* edtDaysEvacuated = nullptr;
    TRadioGroup* rgGroundRoughness = nullptr;

    void rgHazardousGasClick();
    void ClearGasPage();

private:
    void FillGasPage(const TCAnalysis& analysis);
    void ReadGasPage(TCAnalysis& analysis);
    void EnableAnswers(bool enabled);
    void FillStates();
    void SelectState(const QString& name);
    void ScrollToTerrain();
    void RunHealthAnalysis(TCAnalysis& analysis);
};

}  // namespace velta
