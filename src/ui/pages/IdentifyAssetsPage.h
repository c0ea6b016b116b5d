#pragma once
// tiIdentifyAssets: the assets the event puts out of operation, ten at most,
// with Add, Edit and Delete. The page also keeps the asset being entered on
// the three asset pages that follow it (TAssetWork).
#include <memory>
#include <string>
#include <vector>

#include "ui/WizardPage.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace velta {

class TAsset;
class TAssetDescription;
class TCAnalysis;

// The asset being added or edited. A new asset belongs here until its last
// page is passed; then it joins the analysis's list, once.
class TAssetWork {
public:
    // The asset of the asset pages: the pending new one, or the list's own
    // object being edited; nullptr when neither is at hand any more.
    TAsset* Asset(const TCAnalysis* analysis) const;
    void StartNew(std::unique_ptr<TAsset> asset);
    void StartEdit(TAsset& asset);
    // Moves a pending new asset into the analysis's list; false when the
    // asset is already listed.
    bool AddPendingTo(TCAnalysis& analysis);
    void Reset();
    // Ends the save offered on leaving an asset page, after the page wrote
    // its valid entries into the asset. invalid: the entries it kept out
    // ("label: typed text"), which the planner is told about. A new asset
    // joins the analysis only when complete (the page shown holds its last
    // answers); otherwise the planner is told it is not saved.
    void FinishSave(TCAnalysis& analysis, bool adding, bool complete, const std::vector<std::string>& invalid);

    // The class and type descriptions behind the type hints, read once.
    const TAssetDescription* Descriptions();

    bool FTypeChanged = false;

private:
    std::unique_ptr<TAsset> FPending;
    TAsset* FAsset = nullptr;
    std::unique_ptr<TAssetDescription> FAD;
};

class TIdentifyAssetsPage : public TWizardPage {
    Q_OBJECT
public:
    TIdentifyAssetsPage(TPageId id, TForm1& form);
    ~TIdentifyAssetsPage() override;

    void Enter() override;
    bool CommitNext() override;
    void ClearOnHome() override { FWork.Reset(); }

    TAssetWork& Work() { return FWork; }
    QListWidget* List() const { return lbxAssets; }

    void btnAddAssetClick();
    void btnEditAssetClick();
    void btnDeleteAssetClick();

private:
    void RefreshList();
    void UpdateButtons();
    void ClearAssetPages();

    TAssetWork FWork;
    QLabel* lblNonOperationalInstructions = nullptr;
    QListWidget* lbxAssets = nullptr;
    QPushButton* btnAddAsset = nullptr;
    QPushButton* btnEditAsset = nullptr;
    QPushButton* btnDeleteAsset = nullptr;
};

// The asset work of the window's asset pages.
TAssetWork& AssetWork(TForm1& form);

}  // namespace velta
