#pragma once
// tiAssetName: name, class and type of the asset, with a hint on each type.
#include "ui/WizardPage.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace velta {

class TAsset;

class TAssetNamePage : public TWizardPage {
    Q_OBJECT
public:
    TAssetNamePage(TPageId id, TForm1& form);

    bool CommitNext() override;
    void StoreAnswers() override;
    QWidget* FirstControl() const override;

    QLineEdit* NameField() const { return edtAssetName; }
    QComboBox* ClassBox() const { return cmbbxAssetClass; }
    QListWidget* TypeList() const { return lstAssetType; }

    // Filling from the asset list page.
    void SetupClasses(TAsset& asset);
    void ShowAssetNames(const TAsset& asset);
    void ShowAssetClassAndTypes(TAsset& asset);
    void ClearName();
    void ClearTypes();

    void cmbbxAssetClassChange(int index);
    bool edtAssetNameExit();
    // The hint of the type list's item at position row; empty: none.
    QString AssetTypeHint(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAssetTypeHint(const QPoint& viewportPos);
    void HideHint();

    QLineEdit* edtAssetName = nullptr;
    QComboBox* cmbbxAssetClass = nullptr;
    QListWidget* lstAssetType = nullptr;
    int FHintRow = -1;  // the item whose hint shows
};

}  // namespace velta
