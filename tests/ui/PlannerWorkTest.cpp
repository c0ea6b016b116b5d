// The planner's work is never lost and leaving a page is never blocked: what
// a save prompt saves, what Previous and Next keep, what closing asks, the
// field checks a click away from a page must not run, and what the window
// says when the desktop cannot open a file or a mail.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

#include "EventPagesFixture.h"
#include "ui/pages/BaselineValuesPage.h"
#include "ui/pages/ContaminantPage.h"

namespace velta::test {
namespace {

using P = TPageId;

class TPlannerWorkTest : public TEventPagesTest {
protected:
    template <class T = QLineEdit>
    T* Find(const char* name) const {
        T* widget = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void ClickButton(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    THazardousGasPage* Gas() const { return PageOf<THazardousGasPage>(P::tiHazardousGas); }

    // A reloaded gas analysis whose gas choice reached the model, then days
    // and terrain typed on the page without pressing Next.
    void GasWithTypedAnswers() {
        TCAnalysis& analysis = NewAnalysis(stHazardousGas);
        analysis.SetName("Gas.kda");
        analysis.Folder = FOutput.Path().string();
        analysis.HazardousGas().GasTypeSet = true;
        analysis.HazardousGas().HazardousGas = gtChlorine;
        analysis.HazardousGas().DaysEvacuated = 1;
        analysis.HazardousGas().GroundRoughness = grUrbanForest;
        Form->SetAnalysisState("Edit");
        Form->GoToPage(P::tiHazardousGas);
        Gas()->edtDaysEvacuated->setText(QStringLiteral("4"));
        Click(Gas()->rgGroundRoughness, grOpenCountry);
    }

    // Home, Create Baseline, the name page and a complete address: ends on
    // the drinking-water values page.
    void NewBaselineToValues() {
        Form->CreateBaseline();
        Find("edtBaselineCreateBaselineName")->setText(QStringLiteral("Ashby Water"));
        Find<QRadioButton>("rbBaselineCreateDW")->click();
        Next();
        ASSERT_EQ(Form->ActivePage(), P::tiBaselineAddressDW);
        Find("edtBaselineAddressDWAddress1")->setText(QStringLiteral("1 Main Street"));
        Find("edtBaselineAddressDWCity")->setText(QStringLiteral("Richmond"));
        auto* state = Find<QComboBox>("cmbxBaselineAddressDWState");
        state->setCurrentIndex(state->findText(QStringLiteral("Virginia")));
        Find("edtBaselineAddressDWZipcode")->setText(QStringLiteral("23219"));
        Find("edtBaselineAddressDWRetail")->setText(QStringLiteral("10,000"));
        Form->findChild<QWidget*>("rgUtilityOwnershipDW")->findChildren<QRadioButton*>().at(1)->click();
        Next();
        ASSERT_EQ(Form->ActivePage(), P::tiBaselineValuesDW);
    }

    // An asset the analysis lists, opened with Edit: ends on its name page.
    void EditListedAsset(TCAnalysis& analysis, const char* assetClass, const char* assetType,
                         TAssetCondition condition) {
        auto asset = std::make_unique<TAsset>();
        asset->AssetName = "Well 4";
        asset->SetAssetClass(assetClass);
        asset->SetAssetType(assetType);
        asset->Condition = condition;
        asset->NumInstances = 2;
        asset->Cost = condition == acNeedsReplacing ? 9000 : 0;
        analysis.LossOfOperatingAssets().AddAsset(std::move(asset));
        Form->GoToPage(P::tiIdentifyAssets);
        PageOf<TIdentifyAssetsPage>(P::tiIdentifyAssets)->List()->setCurrentRow(0);
        ClickButton("btnEditAsset");
        ASSERT_EQ(Form->ActivePage(), P::tiAssetName);
    }
    TAssetNamePage* AssetName() const { return PageOf<TAssetNamePage>(P::tiAssetName); }
    TAssetConditionPage* AssetCondition() const { return PageOf<TAssetConditionPage>(P::tiAssetCondition); }
    TAssetReplacementPage* AssetCost() const { return PageOf<TAssetReplacementPage>(P::tiAssetReplacement); }
    static const TAsset* OnlyAsset(const TCAnalysis& a) {
        const auto& assets = a.LossOfOperatingAssets().Assets;
        EXPECT_EQ(assets.size(), 1u);
        return assets.size() == 1 ? assets[0].get() : nullptr;
    }

    TTempFolder FOutput;
};

// --- Lost edits -------------------------------------------------------------

TEST_F(TPlannerWorkTest, YesSaveOnHomeOrOnClosingSavesWhatTheGasPageShows) {
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing" : "Home");
        float savedDays = -1;
        int savedTerrain = -1;
        Service->OnSave = [&](TCAnalysis& a) {
            savedDays = a.HazardousGas().DaysEvacuated;
            savedTerrain = static_cast<int>(a.HazardousGas().GroundRoughness);
        };
        GasWithTypedAnswers();
        Port.ScriptedAnswers = {TAnswer::Yes};
        if (byClosing) Form->close();
        else ClickButton("btnHome");
        EXPECT_EQ(Port.Questions.size(), 1u);
        EXPECT_FLOAT_EQ(savedDays, 4.0f);
        EXPECT_EQ(savedTerrain, static_cast<int>(grOpenCountry));
        Port.Questions.clear();
        Form->show();
    }
}

// The same for the other event pages: each answer given on the page and not
// yet taken by Next reaches the saved analysis.
TEST_F(TPlannerWorkTest, YesSaveOnHomeSavesWhatEachEventPageShows) {
    TShippedDatabase db;  // the asset classes and cost curves
    struct TCase {
        const char* Name;
        TScenarioType Scenario;
        P Page;
        std::function<void()> Answer;
        std::function<void(const TCAnalysis&)> Expect;
    };
    const TCase cases[] = {
        {"system and scenario", stPhysicalDamage, P::tiSelectSystemScenario,
         [&] { Find<QRadioButton>("rbAnalysisCreateHazGas")->click(); },
         [](const TCAnalysis& a) { EXPECT_EQ(a.ScenarioType(), stHazardousGas); }},
        {"service-loss questions", stPhysicalDamage, P::tiQServiceLossDW,
         [&] {
             TQServiceLossPage* page = Questions();
             Click(page->ImpairYesNo(), 0);
             ASSERT_FALSE(page->Frames().empty());
             Answer(page->Frames()[0], 0, "40", "6", "50");
         },
         [](const TCAnalysis& a) {
             EXPECT_EQ(a.ServiceLossArray[0].Days, 6);
             EXPECT_FLOAT_EQ(a.ServiceLossArray[0].PctSystemAffected, 40.0f);
         }},
        {"plume", stHazardousGas, P::tiHazardousGasPlume2,
         [&] { PageOf<THazardousGasPlumePage>(P::tiHazardousGasPlume2)->DensityField()->setText("2,345"); },
         [](const TCAnalysis& a) { EXPECT_DOUBLE_EQ(a.HazardousGas().PopulationDensity, 2345.0); }},
        {"contaminant", stContaminatedWater, P::tiContaminant,
         [&] { PageOf<TContaminantPage>(P::tiContaminant)->ClassButton(ccBioToxin)->click(); },
         [](const TCAnalysis& a) { EXPECT_EQ(a.Contaminant().ContaminantType, ccBioToxin); }},
        {"asset name", stPhysicalDamage, P::tiIdentifyAssets,
         [&] {
             EditListedAsset(*Form->Analysis(), "Source Water", "Groundwater Well", acUndamaged);
             AssetName()->NameField()->setText(QStringLiteral("Well 5"));
         },
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) EXPECT_EQ(asset->AssetName, "Well 5");
         }},
        {"asset condition", stPhysicalDamage, P::tiIdentifyAssets,
         [&] {
             EditListedAsset(*Form->Analysis(), "Distribution", "Fire Hydrant", acNeedsReplacing);
             Next();
             ASSERT_EQ(Form->ActivePage(), P::tiAssetCondition);
             AssetCondition()->InstancesField()->setText(QStringLiteral("7"));
             Click(AssetCondition()->Condition(), TAssetConditionPage::kUndamaged);
         },
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) {
                 EXPECT_EQ(asset->NumInstances, 7);
                 EXPECT_EQ(asset->Condition, acUndamaged);
                 EXPECT_DOUBLE_EQ(asset->Cost, 0);  // nothing to replace
             }
         }},
        {"asset replacement cost", stPhysicalDamage, P::tiIdentifyAssets,
         [&] {
             EditListedAsset(*Form->Analysis(), "Distribution", "Fire Hydrant", acNeedsReplacing);
             Next();
             Next();
             ASSERT_EQ(Form->ActivePage(), P::tiAssetReplacement);
             AssetCost()->CostField()->setText(QStringLiteral("12,345"));
         },
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) EXPECT_DOUBLE_EQ(asset->Cost, 12345);
         }},
        {"new asset on its cost page", stPhysicalDamage, P::tiIdentifyAssets,
         [&] {
             StartAsset("Hydrants on Main St", "Distribution", "Fire Hydrant");
             AssetCondition()->InstancesField()->setText(QStringLiteral("3"));
             Click(AssetCondition()->Condition(), TAssetConditionPage::kNeedsReplacing);
             ASSERT_EQ(Form->ActivePage(), P::tiAssetReplacement);
             AssetCost()->CostField()->setText(QStringLiteral("25,000"));
         },
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) {
                 EXPECT_EQ(asset->AssetName, "Hydrants on Main St");
                 EXPECT_EQ(asset->NumInstances, 3);
                 EXPECT_DOUBLE_EQ(asset->Cost, 25000);
             }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool saved = false;
        Service->OnSave = [&](TCAnalysis& a) {
            saved = true;
            c.Expect(a);
        };
        TCAnalysis& analysis = NewAnalysis(c.Scenario);
        analysis.Folder = FOutput.Path().string();
        Form->SetAnalysisState("Edit");
        Form->GoToPage(c.Page);
        c.Answer();
        Port.ScriptedAnswers = {TAnswer::Yes};
        ClickButton("btnHome");
        EXPECT_TRUE(saved);
        EXPECT_EQ(Form->ActivePage(), P::tiHome);
        Port.Questions.clear();
    }
}

// A typed asset value the page would refuse is not saved: the asset keeps
// what it held, and the planner is told which entry that was. A new asset
// without its condition is not saved at all, and the planner is told so.
TEST_F(TPlannerWorkTest, YesSaveKeepsAnAssetsLastValidValuesAndSaysWhatIsNotSaved) {
    TShippedDatabase db;
    const std::string kKept =
        "These entries are not valid and will not be saved; the asset \"Well 4\" keeps its earlier values:\n";
    struct TCase {
        const char* Name;
        std::function<void()> Answer;
        std::string Message;
        std::function<void(const TCAnalysis&)> Expect;
    };
    const TCase cases[] = {
        {"empty name",
         [&] {
             EditListedAsset(*Form->Analysis(), "Source Water", "Groundwater Well", acUndamaged);
             AssetName()->NameField()->clear();
         },
         kKept + "Asset name: (empty)",
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) EXPECT_EQ(asset->AssetName, "Well 4");
         }},
        {"no assets out of operation",
         [&] {
             EditListedAsset(*Form->Analysis(), "Distribution", "Fire Hydrant", acNeedsReplacing);
             Next();
             AssetCondition()->InstancesField()->setText(QStringLiteral("0"));
         },
         kKept + "Number of non-operational assets: 0",
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) {
                 EXPECT_EQ(asset->NumInstances, 2);
                 EXPECT_EQ(asset->Condition, acNeedsReplacing);
             }
         }},
        {"size below the smallest",
         [&] {
             EditListedAsset(*Form->Analysis(), "Source Water", "Groundwater Well", acNeedsReplacing);
             Next();
             AssetCondition()->SizeField()->setText(QStringLiteral("0.01"));
         },
         kKept + "Size (MGD): 0.01 (at least 0.05)",
         [](const TCAnalysis& a) {
             if (const TAsset* asset = OnlyAsset(a)) {
                 EXPECT_DOUBLE_EQ(asset->Parameter, 0);
                 EXPECT_DOUBLE_EQ(asset->Cost, 9000);
             }
         }},
        {"new asset without its condition",
         [&] { StartAsset("Well 9", "Source Water", "Groundwater Well"); },
         "The new asset \"Well 9\" is not complete and will not be saved.",
         [](const TCAnalysis& a) { EXPECT_TRUE(a.LossOfOperatingAssets().Assets.empty()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool saved = false;
        Service->OnSave = [&](TCAnalysis& a) {
            saved = true;
            c.Expect(a);
        };
        TCAnalysis& analysis = NewAnalysis();
        analysis.Folder = FOutput.Path().string();
        Form->SetAnalysisState("Edit");
        c.Answer();
        Port.Messages.clear();
        Port.ScriptedAnswers = {TAnswer::Yes};
        ClickButton("btnHome");
        EXPECT_TRUE(saved);
        EXPECT_EQ(Form->ActivePage(), P::tiHome);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.Message});
        Port.Questions.clear();
    }
}

TEST_F(TPlannerWorkTest, PreviousThenNextKeepsTypedBaselineValues) {
    NewBaselineToValues();
    QLineEdit* connections = Find("edtResidentialConnectionsDW");
    ASSERT_EQ(connections->text(), "3,000");  // the default of its size
    connections->setText(QStringLiteral("3,456"));
    Previous();
    ASSERT_EQ(Form->ActivePage(), P::tiBaselineAddressDW);
    Next();
    ASSERT_EQ(Form->ActivePage(), P::tiBaselineValuesDW);
    EXPECT_EQ(connections->text(), "3,456");

    // A new size is a new set of defaults.
    Previous();
    Find("edtBaselineAddressDWRetail")->setText(QStringLiteral("20,000"));
    Next();
    EXPECT_NE(connections->text(), "3,456");
}

// Previous, then Next back to the page: what was typed there is still shown,
// not the answers the analysis held before.
TEST_F(TPlannerWorkTest, PreviousThenNextKeepsWhatEachEventPageShows) {
    struct TCase {
        const char* Name;
        P Page;
        std::function<void()> Answer;  // on the page, in an analysis being edited
        std::function<void()> Expect;
    };
    const TCase cases[] = {
        {"gas", P::tiHazardousGas, [&] { GasWithTypedAnswers(); },
         [&] {
             EXPECT_EQ(Gas()->edtDaysEvacuated->text(), "4");
             EXPECT_EQ(Gas()->rgGroundRoughness->ItemIndex(), static_cast<int>(grOpenCountry));
         }},
        {"service-loss questions", P::tiQServiceLossDW,
         [&] {
             NewAnalysis();
             Form->SetAnalysisState("Edit");
             Form->GoToPage(P::tiQServiceLossDW);
             Click(Questions()->ImpairYesNo(), 0);
             ASSERT_FALSE(Questions()->Frames().empty());
             Answer(Questions()->Frames()[0], 0, "40", "6", "50");
         },
         [&] {
             ASSERT_FALSE(Questions()->Frames().empty());
             EXPECT_EQ(Questions()->Frames()[0]->edtDays->text(), "6");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Answer();
        ASSERT_EQ(Form->ActivePage(), c.Page);
        Previous();
        ASSERT_NE(Form->ActivePage(), c.Page);
        Form->GoToPage(c.Page);  // where Next from the page before leads
        c.Expect();
        Form->FreeAnalysis();
        Form->SetAnalysisState("Null");
    }
}

TEST_F(TPlannerWorkTest, PreviousThenNextKeepsTheTypedAssetSize) {
    TShippedDatabase db;
    NewAnalysis();
    Form->SetAnalysisState("New");
    StartAsset("Well 4", "Source Water", "Groundwater Well");
    AssetCondition()->InstancesField()->setText(QStringLiteral("2"));
    Click(AssetCondition()->Condition(), TAssetConditionPage::kNeedsReplacing);
    AssetCondition()->SizeField()->setText(QStringLiteral("1.5"));
    Previous();
    ASSERT_EQ(Form->ActivePage(), P::tiAssetName);
    Next();
    ASSERT_EQ(Form->ActivePage(), P::tiAssetCondition);
    EXPECT_EQ(AssetCondition()->InstancesField()->text(), "2");
    EXPECT_EQ(AssetCondition()->SizeField()->text(), "1.5");
}

TEST_F(TPlannerWorkTest, ClosingDuringCreateBaselineAsksAndKeepsTheAnswer) {
    struct TCase {
        TAnswer Answer;
        bool Closed;
        bool Saved;
    };
    const TCase cases[] = {{TAnswer::Cancel, false, false}, {TAnswer::Yes, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        Form->show();
        Service->Calls.clear();
        Port.Questions.clear();
        NewBaselineToValues();
        Port.ScriptedAnswers = {c.Answer};
        Form->close();
        EXPECT_EQ(Port.Questions.size(), 1u);
        EXPECT_EQ(Form->isVisible(), !c.Closed);
        EXPECT_EQ(std::count(Service->Calls.begin(), Service->Calls.end(), "save baseline"), c.Saved ? 1 : 0);
        Form->SetBaselineState("Null");
        Form->FreeAnalysis();
    }
}

TEST_F(TPlannerWorkTest, ClosingDuringABaselineStartedInsideAnAnalysisAsksAboutTheBaselineFirst) {
    struct TCase {
        std::deque<TAnswer> Answers;  // the baseline's question, then the analysis's
        std::size_t Questions;
        bool Closed;
        bool Saved;
    };
    const TCase cases[] = {
        {{TAnswer::Cancel}, 1, false, false},
        {{TAnswer::Yes, TAnswer::No}, 2, true, true},
        {{TAnswer::No, TAnswer::No}, 2, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answers.size());
        Form->show();
        Service->Calls.clear();
        Port.Questions.clear();
        TCAnalysis& analysis = NewAnalysis();
        analysis.Folder = FOutput.Path().string();
        Form->SetAnalysisState("New");
        Form->GoToPage(P::tiAnalysisBaseline);
        ClickButton("btnNewBaseline");
        ASSERT_EQ(Form->ActivePage(), P::tiBaselineEdit);
        Find("edtBaselineEditBaselineName")->setText(QStringLiteral("Second Plant"));
        Port.ScriptedAnswers = c.Answers;
        Form->close();
        ASSERT_EQ(Port.Questions.size(), c.Questions);
        EXPECT_EQ(Port.Questions[0], "Save the new Baseline you have started?");
        EXPECT_EQ(Form->isVisible(), !c.Closed);
        EXPECT_EQ(std::count(Service->Calls.begin(), Service->Calls.end(), "save baseline"), c.Saved ? 1 : 0);
        if (c.Saved) EXPECT_EQ(Form->Analysis()->Baseline().BaselineName, "Second Plant");
        Form->SetBaselineState("Null");
        Form->FreeAnalysis();
        Form->SetAnalysisState("Null");
    }
}

// --- Traps ------------------------------------------------------------------

TEST_F(TPlannerWorkTest, ABadZipNeverHoldsBackAClickThatLeavesThePage) {
    struct TCase {
        const char* Button;
        std::deque<TAnswer> Answers;  // the leaving prompt, if any
        P Reached;
    };
    const TCase cases[] = {
        {"btnBottomCancel", {TAnswer::Yes}, P::tiHome},
        {"btnHome", {TAnswer::No}, P::tiHome},
        {"btnBottomPrevious", {}, P::tiBaselineCreate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        NewBaselineToValues();
        Previous();
        ASSERT_EQ(Form->ActivePage(), P::tiBaselineAddressDW);
        QLineEdit* zip = Find("edtBaselineAddressDWZipcode");
        zip->setFocus();
        zip->setText(QStringLiteral("2321"));
        Port.Messages.clear();
        Port.ScriptedAnswers = c.Answers;
        ClickButton(c.Button);
        QApplication::processEvents();
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(Form->ActivePage(), c.Reached);
        ClickButton("btnHome");
        Form->FreeAnalysis();
    }
}

TEST_F(TPlannerWorkTest, ADuplicateAssetNameNeverHoldsBackAClickThatLeavesThePage) {
    TShippedDatabase db;  // the asset classes
    struct TCase {
        const char* Button;
        std::deque<TAnswer> Answers;  // the leaving prompt
        P Reached;
    };
    const TCase cases[] = {
        {"btnBottomPrevious", {TAnswer::Yes}, P::tiIdentifyAssets},  // captioned "Cancel" here
        {"btnHome", {TAnswer::No}, P::tiHome},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        TCAnalysis& analysis = NewAnalysis();
        Form->SetAnalysisState("New");
        auto listed = std::make_unique<TAsset>();
        listed->AssetName = "Well 4";
        analysis.LossOfOperatingAssets().AddAsset(std::move(listed));
        Form->GoToPage(P::tiIdentifyAssets);
        ClickButton("btnAddAsset");
        ASSERT_EQ(Form->ActivePage(), P::tiAssetName);
        QLineEdit* name = AssetName()->NameField();
        name->setFocus();
        name->setText(QStringLiteral("Well 4"));
        Port.Messages.clear();
        Port.ScriptedAnswers = c.Answers;
        ClickButton(c.Button);
        QApplication::processEvents();
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(Form->ActivePage(), c.Reached);
    }
}

TEST_F(TPlannerWorkTest, NextStillChecksTheZipWhenNoClickLeftTheField) {
    NewBaselineToValues();
    Previous();
    QLineEdit* zip = Find("edtBaselineAddressDWZipcode");
    zip->setFocus();
    zip->setText(QStringLiteral("2321"));
    Port.Messages.clear();
    QTest::keyClick(Form.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Form->ActivePage(), P::tiBaselineAddressDW);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Invalid Zipcode. Must be a 5 digit integer."});
}

TEST_F(TPlannerWorkTest, CancellingANewBaselineInsideAnAnalysisEndsTheAnalysis) {
    TCAnalysis& analysis = NewAnalysis(stPhysicalDamage, sttWastewater);
    analysis.Folder = FOutput.Path().string();
    Form->SetAnalysisState("New");
    Form->GoToPage(P::tiAnalysisBaseline);
    ClickButton("btnNewBaseline");
    ASSERT_NE(Form->ActivePage(), P::tiAnalysisBaseline);
    Form->GoToPage(P::tiBaselineValuesWW);
    Port.ScriptedAnswers = {TAnswer::Yes};  // "Cancel this Baseline?"
    ClickButton("btnBottomCancel");
    ASSERT_EQ(Form->ActivePage(), P::tiHome);
    EXPECT_EQ(Form->Analysis(), nullptr);
    EXPECT_EQ(Form->AnalysisState(), "Null");

    Form->CreateNewAnalysis();
    EXPECT_FALSE(Find("edtAnalysisDirectory")->text().isEmpty());
}

// --- What the window says -----------------------------------------------------

TEST_F(TPlannerWorkTest, AFileNothingCanOpenIsSaidWithItsPlace) {
    FOutput.Write("Report.xlsx", "x");
    const QString workbook = QString::fromStdString((FOutput.Path() / "Report.xlsx").string());
    Form->SetDesktop({[](const QUrl&) { return false; },
                      [&](QWidget*, const TFileRequest&) { return workbook; }});
    Form->ViewExcel();
    ASSERT_EQ(Port.Messages.size(), 1u);
    EXPECT_NE(Port.Messages[0].Text.find(QDir::toNativeSeparators(workbook).toStdString()), std::string::npos)
        << Port.Messages[0].Text;
}

TEST_F(TPlannerWorkTest, AfterRunTheWindowSaysWhereTheWorkbookWentAndOpensItsFolder) {
    std::vector<QUrl> opened;
    Form->SetDesktop({[&](const QUrl& url) {
                          opened.push_back(url);
                          return url.fileName().isEmpty() || !url.fileName().endsWith(".xlsx");
                      },
                      {}});
    TCAnalysis& analysis = NewAnalysis();
    analysis.SetName("Plant A.kda");
    analysis.Folder = FOutput.Path().string();
    Form->SetAnalysisState("New");
    Find("edtAnalysisDirectory")->setText(QString::fromStdString(FOutput.Path().string()));
    Form->GoToPage(P::tiAdditionalCostsDW);
    Port.ScriptedAnswers = {TAnswer::Yes};  // open the folder
    ClickButton("btnBottomNext");  // "Run"
    ASSERT_EQ(Form->ActivePage(), P::tiHome);
    const std::string folder = QDir::toNativeSeparators(QString::fromStdString(FOutput.Path().string())).toStdString();
    ASSERT_EQ(Port.Questions.size(), 1u);
    EXPECT_NE(Port.Questions[0].find(folder), std::string::npos) << Port.Questions[0];
    EXPECT_NE(Port.Questions[0].find("Plant A.xlsx"), std::string::npos) << Port.Questions[0];
    ASSERT_EQ(opened.size(), 2u);  // the workbook, then its folder
    EXPECT_EQ(QDir(opened[1].toLocalFile()), QDir(QString::fromStdString(FOutput.Path().string())));
}

TEST_F(TPlannerWorkTest, TheContactFormKeepsTheMessageWhenNoMailProgramOpens) {
    Form->SetDesktop({[](const QUrl&) { return false; }, {}});
    auto* subject = Find("edtContactAddress");
    auto* message = Find<QPlainTextEdit>("edtContactMessage");
    subject->setText(QStringLiteral("Question"));
    message->setPlainText(QStringLiteral("How are fees counted?"));
    Port.ScriptedAnswers = {TAnswer::Yes};  // copy it
    Find<QPushButton>("btnContactSend")->click();
    EXPECT_EQ(subject->text(), "Question");
    EXPECT_EQ(message->toPlainText(), "How are fees counted?");
    ASSERT_EQ(Port.Questions.size(), 1u);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("How are fees counted?"));

    // A mail program that opens takes the message; the form empties.
    Form->SetDesktop({[](const QUrl&) { return true; }, {}});
    Find<QPushButton>("btnContactSend")->click();
    EXPECT_TRUE(message->toPlainText().isEmpty());
}

}  // namespace
}  // namespace velta::test
