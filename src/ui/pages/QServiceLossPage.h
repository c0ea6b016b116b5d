#pragma once
// tiQServiceLossDW and tiQServiceLossWW: the service-loss questions as a
// chain of panels, one per restriction. The panels live only while the page
// is in use; the analysis's service-loss rows are the lasting record, and
// every entry rebuilds the panels from them.
#include <vector>

#include "ui/WizardPage.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velta {

class TQuestionFrame;
class TRadioGroup;

class TQServiceLossPage : public TWizardPage {
    Q_OBJECT
public:
    TQServiceLossPage(TPageId id, TForm1& form);

    void Enter() override;
    bool CommitNext() override;
    void StoreAnswers() override;
    // Coming back with Next rebuilds the questions from the model: what was
    // answered goes there first.
    void CommitPrevious() override { StoreAnswers(); }
    void ClearOnHome() override;
    bool AlternateRoute() const override { return FToAdditionalCosts; }
    QWidget* FirstControl() const override;

    bool Wastewater() const { return FWastewater; }
    const std::vector<TQuestionFrame*>& Frames() const { return frmQArray; }
    TRadioGroup* ImpairYesNo() const { return rgImpairYesNo; }

    // Handlers (public so that tests and the tour can answer as a planner does).
    void rgImpairYesNoClick();
    void btnResetProfileClick();
    void NormalLimitedClicked(int frameIndex);
    void OtherCustomersClicked();

private:
    void AddQuestionFrame();
    void RemoveLastQuestionFrame();
    void DestroyQuestionFrames();
    void RebuildQuestionFrames();
    void ReadQuestionFrames();
    void ForceLastFrameNormal();
    void Highlight();
    int StateIndex() const;

    bool FWastewater;
    TRadioGroup* rgImpairYesNo = nullptr;
    QPushButton* btnResetProfile = nullptr;
    QLabel* lblStartText = nullptr;
    QWidget* FFrameArea = nullptr;
    QVBoxLayout* FFrameLayout = nullptr;
    std::vector<TQuestionFrame*> frmQArray;
    bool SLPYesNoShowsPanel = false;
    bool FToAdditionalCosts = false;
};

}  // namespace velta
