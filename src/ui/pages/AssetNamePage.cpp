#include "ui/pages/AssetNamePage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>

#include "engine/CAnalysis.h"
#include "foundation/UserInterface.h"
#include "scenario/AssetDescription.h"
#include "ui/FieldCheckBinder.h"
#include "ui/frmMain.h"
#include "ui/pages/AssetConditionPage.h"
#include "ui/pages/AssetReplacementPage.h"
#include "ui/pages/IdentifyAssetsPage.h"
#include "ui/pages/PageWidgets.h"

namespace velta {

TAssetNamePage::TAssetNamePage(TPageId id, TForm1& form) : TWizardPage(id, form) {
    QLabel* intro = MakeText(QStringLiteral("lblAssetNameIns"),
                             QStringLiteral("Pick the class of the asset, give the asset a name, and pick its type. "
                                            "Choose \"Other\" when no type fits."),
                             Body(), "pageIntro");
    auto* fields = new QWidget(Body());
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    edtAssetName = MakeEdit(QStringLiteral("edtAssetName"), fields, 320);
    cmbbxAssetClass = new QComboBox(fields);
    cmbbxAssetClass->setObjectName(QStringLiteral("cmbbxAssetClass"));
    cmbbxAssetClass->setMinimumWidth(320);
    lstAssetType = new QListWidget(fields);
    lstAssetType->setObjectName(QStringLiteral("lstAssetType"));
    lstAssetType->setMinimumSize(320, 180);
    // The hint follows the pointer with no button held: the moves reach
    // the list's viewport, not the list.
    lstAssetType->setMouseTracking(true);
    lstAssetType->viewport()->setMouseTracking(true);
    grid->addWidget(MakeText(QStringLiteral("lblAssetName"), QStringLiteral("Asset name:"), fields), 0, 0);
    grid->addWidget(edtAssetName, 0, 1, Qt::AlignLeft);
    grid->addWidget(MakeText(QStringLiteral("lblAssetClass"), QStringLiteral("Asset class:"), fields), 1, 0);
    grid->addWidget(cmbbxAssetClass, 1, 1, Qt::AlignLeft);
    grid->addWidget(MakeText(QStringLiteral("lblAssetType"), QStringLiteral("Asset type:"), fields), 2, 0,
                    Qt::AlignTop);
    grid->addWidget(lstAssetType, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    BodyLayout()->insertWidget(0, intro);
    BodyLayout()->insertWidget(1, fields);

    edtAssetName->installEventFilter(this);
    lstAssetType->viewport()->installEventFilter(this);
    connect(cmbbxAssetClass, &QComboBox::activated, this, [this](int index) {
        HideHint();
        cmbbxAssetClassChange(index);
    });
}

QWidget* TAssetNamePage::FirstControl() const { return edtAssetName; }

void TAssetNamePage::SetupClasses(TAsset& asset) {
    TComboListControl control(cmbbxAssetClass);
    asset.SetupAssetClassComboBox(control);
}

void TAssetNamePage::ShowAssetNames(const TAsset& asset) {
    edtAssetName->setText(QString::fromStdString(asset.AssetName));
}

void TAssetNamePage::ShowAssetClassAndTypes(TAsset& asset) {
    SelectComboItem(cmbbxAssetClass, asset.AssetClassIndex());
    if (asset.AssetClassIndex() < 0) {
        ClearTypes();
        return;
    }
    TListWidgetControl control(lstAssetType);
    asset.SetupAssetTypeListBox(control);
}

void TAssetNamePage::ClearName() { edtAssetName->clear(); }

void TAssetNamePage::ClearTypes() { lstAssetType->clear(); }

void TAssetNamePage::cmbbxAssetClassChange(int index) {
    TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    if (!asset || index < 0) return;
    if (index != asset->AssetClassIndex()) {
        ClearTypes();
        if (auto* condition = dynamic_cast<TAssetConditionPage*>(Form().Page(TPageId::tiAssetCondition)))
            condition->Clear();
        if (auto* cost = dynamic_cast<TAssetReplacementPage*>(Form().Page(TPageId::tiAssetReplacement)))
            cost->ClearCost();
    }
    asset->SetAssetClassIndex(index);
    TListWidgetControl control(lstAssetType);
    asset->SetupAssetTypeListBox(control);
}

bool TAssetNamePage::edtAssetNameExit() {
    const TAsset* asset = AssetWork(Form()).Asset(Form().Analysis());
    if (!asset) return true;
    const std::string name = edtAssetName->text().toStdString();
    if (std::find(asset->OtherNames.begin(), asset->OtherNames.end(), name) == asset->OtherNames.end()) return true;
    Ui().ShowMessage(TMessageKind::Warning, "You already have an asset with the name: " + name);
    edtAssetName->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TAssetNamePage::CommitNext() {
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(Form().Analysis());
    if (!asset) return true;
    bool passed = true;
    const std::string name = edtAssetName->text().toStdString();
    if (name.empty()) {
        Ui().ShowMessage(TMessageKind::Warning, "Please enter an asset name.");
        passed = false;
    } else if (!edtAssetNameExit()) {
        passed = false;
    } else if (name != asset->AssetName) {
        asset->AssetName = name;
    }
    const int classIndex = cmbbxAssetClass->currentIndex();
    if (classIndex < 0) {
        Ui().ShowMessage(TMessageKind::Warning, "Please choose an asset class.");
        passed = false;
    } else if (classIndex != asset->AssetClassIndex()) {
        asset->SetAssetClassIndex(classIndex);
    }
    const int typeIndex = lstAssetType->currentRow();
    if (typeIndex < 0 || lstAssetType->selectedItems().isEmpty()) {
        Ui().ShowMessage(TMessageKind::Warning, "Please select an asset type.");
        passed = false;
    } else if (typeIndex != asset->AssetTypeIndex() && asset->AssetClassIndex() >= 0) {
        asset->SetAssetTypeIndex(typeIndex);
        work.FTypeChanged = true;
    }
    return passed;
}

// The save offered on leaving: no check blocks it; a name Next would refuse
// stays out of the asset.
void TAssetNamePage::StoreAnswers() {
    TCAnalysis* analysis = Form().Analysis();
    TAssetWork& work = AssetWork(Form());
    TAsset* asset = work.Asset(analysis);
    if (!asset || !analysis) return;
    std::vector<std::string> invalid;
    const std::string name = edtAssetName->text().toStdString();
    if (name.empty())
        invalid.push_back("Asset name: (empty)");
    else if (std::find(asset->OtherNames.begin(), asset->OtherNames.end(), name) != asset->OtherNames.end())
        invalid.push_back("Asset name: " + name + " (another asset has this name)");
    else
        asset->AssetName = name;
    const int classIndex = cmbbxAssetClass->currentIndex();
    if (classIndex >= 0 && classIndex != asset->AssetClassIndex()) asset->SetAssetClassIndex(classIndex);
    const int typeIndex = lstAssetType->currentRow();
    if (typeIndex >= 0 && !lstAssetType->selectedItems().isEmpty() && asset->AssetClassIndex() >= 0 &&
        typeIndex != asset->AssetTypeIndex())
        asset->SetAssetTypeIndex(typeIndex);
    // The condition of a new asset is still to come.
    work.FinishSave(*analysis, Form().AssetState() == "Add", false, invalid);
}

QString TAssetNamePage::AssetTypeHint(int row) {
    QListWidgetItem* item = lstAssetType->item(row);
    const TAssetDescription* descriptions = AssetWork(Form()).Descriptions();
    if (!item || !descriptions || cmbbxAssetClass->currentIndex() < 0) return {};
    return QString::fromStdString(
        descriptions->AssetTypeHint(cmbbxAssetClass->currentText().toStdString(), item->text().toStdString()));
}

void TAssetNamePage::ShowAssetTypeHint(const QPoint& viewportPos) {
    QListWidgetItem* item = lstAssetType->itemAt(viewportPos);
    const int row = item ? lstAssetType->row(item) : -1;
    // Once per item: the hint shows again only after the pointer moved on.
    if (row == FHintRow) return;
    FHintRow = row;
    const QString hint = row < 0 ? QString() : AssetTypeHint(row);
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QPoint global = lstAssetType->viewport()->mapToGlobal(viewportPos);
    QToolTip::showText(global + QPoint(16, 16), QStringLiteral("<p>%1</p>").arg(hint.toHtmlEscaped()), lstAssetType,
                       QRect(), 20000);
}

void TAssetNamePage::HideHint() {
    FHintRow = -1;
    QToolTip::hideText();
}

bool TAssetNamePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtAssetName && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* next = QApplication::focusWidget();
        // Next checks the name itself; the check is not shown twice.
        const bool toNext = next && next->objectName() == QLatin1String("btnBottomNext");
        // A planner who leaves the page abandons the name: no check holds
        // back that click.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toNext &&
            !TFieldCheckBinder::LeavesPage(event))
            edtAssetNameExit();
    } else if (watched == lstAssetType->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            ShowAssetTypeHint(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::ToolTip) {
            // The pointer rests on a type: its hint, as on any control.
            FHintRow = -1;
            ShowAssetTypeHint(static_cast<QHelpEvent*>(event)->pos());
            return true;
        } else if (event->type() == QEvent::Leave) {
            HideHint();
        }
    }
    return TWizardPage::eventFilter(watched, event);
}

}  // namespace velta
