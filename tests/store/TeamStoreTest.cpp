// Baselines in a team store on a real PostgreSQL server, two planners at a
// time. store_tests.py starts the server and names it in the environment:
// VELTA_TEST_STORE (the owner), VELTA_TEST_STORE_ALICE and _BOB (planners),
// VELTA_TEST_STORE_STOP and _START (shell commands for the server).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "FixtureDatabase.h"
#include "TempFolder.h"
#include "baseline/Baseline.h"
#include "foundation/DataModule.h"
#include "foundation/Exceptions.h"
#include "foundation/RecordingInterface.h"
#include "foundation/TeamStore.h"

using namespace velta;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) throw std::runtime_error(std::string(name) + " is not set: run these tests through store_tests.py");
    return value;
}

// Statements as the store's owner, outside the program.
void AsOwner(const std::string& sql) {
    PGconn* conn = PQconnectdb(Env("VELTA_TEST_STORE").c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string error = PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    if (!ok) throw std::runtime_error(sql + ": " + error);
}

class TeamStoreTest : public ::testing::Test {
protected:
    TeamStoreTest() : FScope(FUi) {}

    void SetUp() override {
        AsOwner("DROP SCHEMA IF EXISTS velta CASCADE");
        TTeamStore(Env("VELTA_TEST_STORE")).Initialize();
        sqlite3* db = nullptr;
        sqlite3_open(Reference().c_str(), &db);
        const std::string sql = "BEGIN;" + test::TFixtureDatabase::SchemaText() +
                                "INSERT INTO States VALUES ('Ohio', 'OH', '39', 0.05);\nCOMMIT;";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }

    std::filesystem::path Reference() const { return FFolder.Path() / "Velta.db"; }

    // A planner's program: a file of their own, the shared store.
    std::unique_ptr<TDataMod> Planner(const char* who) const {
        auto module = std::make_unique<TDataMod>(Reference(), FFolder.Path() / who / "UserData.db");
        module->UseTeamStore(Env((std::string("VELTA_TEST_STORE_") + who).c_str()));
        return module;
    }

    static TBaseline Sample(const std::string& name, std::int32_t population) {
        TBaseline b;
        b.BaselineName = name;
        b.Description = "Rivière \"Nord\" 'east' ; --";
        b.State = "OH";
        b.PopulationServedRetail = population;
        b.InterestRate = 4.3f;
        b.MGDResidential = 1.2345678901234567;
        b.SetBaselineCounties({"Hamilton", "Butler"});
        return b;
    }
    static TStringArray Names() {
        TStringArray names;
        TBaseline().GetBaselineNames(-1, names);
        return names;
    }
    static TBaseline Load(const std::string& name) {
        TBaseline b;
        b.LoadBaselineValues(name);
        return b;
    }
    std::string Errors() const {
        std::string text;
        for (const auto& m : FUi.Messages)
            if (m.Kind == TMessageKind::Error) text += m.Text + "\n";
        return text;
    }

    test::TTempFolder FFolder;
    TRecordingInterface FUi;
    TUiScope FScope;
};

TEST_F(TeamStoreTest, ABaselineSavedByOnePlannerIsListedLoadedAndDeletedByAnother) {
    {
        auto alice = Planner("ALICE");
        TDataModScope scope(*alice);
        for (const char* name : {"Riverside", "Hillside"}) {
            TBaseline b = Sample(name, 120000);
            ASSERT_TRUE(b.Save()) << Errors();
        }
    }
    // Nothing went to Alice's own file.
    {
        TDataMod own(Reference(), FFolder.Path() / "ALICE" / "UserData.db");
        TDataModScope scope(own);
        EXPECT_TRUE(Names().empty());
    }
    auto bob = Planner("BOB");
    TDataModScope scope(*bob);
    EXPECT_EQ(Names(), (TStringArray{"Hillside", "Riverside"}));
    const TBaseline loaded = Load("Riverside");
    const TBaseline saved = Sample("Riverside", 120000);
    EXPECT_TRUE(loaded.EqualTo(saved));
    EXPECT_EQ(loaded.Description, saved.Description);
    EXPECT_EQ(loaded.InterestRate, 4.3f);
    EXPECT_EQ(loaded.MGDResidential, 1.2345678901234567);
    EXPECT_EQ(loaded.BaselineCounties(), (TStringArray{"Hamilton", "Butler"}));
    EXPECT_FALSE(loaded.NewBaseline());

    TBaseline().DeleteFromDatabase("Hillside");
    EXPECT_EQ(Names(), (TStringArray{"Riverside"}));
    EXPECT_TRUE(Load("Hillside").BaselineName.empty());
    EXPECT_EQ(Errors(), "");
}

TEST_F(TeamStoreTest, SavingOverAnotherPlannersChangeAsksAndOverwritesOnlyOnYes) {
    auto alice = Planner("ALICE"), bob = Planner("BOB");
    TBaseline mine, theirs;
    {
        TDataModScope scope(*alice);
        TBaseline b = Sample("Riverside", 100);
        ASSERT_TRUE(b.Save()) << Errors();
        mine = Load("Riverside");
    }
    {
        TDataModScope scope(*bob);
        theirs = Load("Riverside");
        theirs.PopulationServedRetail = 200;
        ASSERT_TRUE(theirs.Save()) << Errors();
    }
    EXPECT_TRUE(FUi.Questions.empty());

    TDataModScope scope(*alice);
    mine.PopulationServedRetail = 300;
    EXPECT_FALSE(mine.Save());
    ASSERT_EQ(FUi.Questions.size(), 1u);
    EXPECT_NE(FUi.Questions[0].find("\"Riverside\" was changed by another planner"), std::string::npos);
    EXPECT_EQ(Load("Riverside").PopulationServedRetail, 200);

    FUi.ScriptedAnswers.push_back(TAnswer::Yes);
    EXPECT_TRUE(mine.Save());
    EXPECT_EQ(Load("Riverside").PopulationServedRetail, 300);
    // Bob's copy is now the old one: his next save is asked about in turn.
    TDataModScope bobScope(*bob);
    EXPECT_FALSE(theirs.Save());
    EXPECT_EQ(FUi.Questions.size(), 3u);
    EXPECT_EQ(Errors(), "");
}

TEST_F(TeamStoreTest, ABaselineOpenByAnotherPlannerIsNotDeleted) {
    auto bob = Planner("BOB");
    {
        auto alice = Planner("ALICE");
        {
            TDataModScope scope(*alice);
            for (const char* name : {"Riverside", "Hillside"}) {
                TBaseline b = Sample(name, 100);
                ASSERT_TRUE(b.Save()) << Errors();
            }
            Load("Riverside");
        }
        TDataModScope scope(*bob);
        TBaseline().DeleteFromDatabase("Riverside");
        EXPECT_NE(Errors().find("The baseline \"Riverside\" is open by another planner"), std::string::npos) << Errors();
        EXPECT_EQ(Names(), (TStringArray{"Hillside", "Riverside"}));
        FUi.Messages.clear();
        Load("Hillside");
        // Her own open baseline is no obstacle to her.
        TDataModScope aliceScope(*alice);
        TBaseline().DeleteFromDatabase("Riverside");
        EXPECT_EQ(Errors(), "");
    }
    // Alice's program has ended: what she had open is free, and Bob's own
    // open one is his to delete.
    TDataModScope scope(*bob);
    TBaseline().DeleteFromDatabase("Hillside");
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Names().empty());
}

TEST_F(TeamStoreTest, AnEndingProgramDoesNotHangOnAServerGoneQuiet) {
    auto alice = Planner("ALICE");
    {
        TDataModScope scope(*alice);
        TBaseline b = Sample("Riverside", 100);
        ASSERT_TRUE(b.Save()) << Errors();
        Load("Riverside");
    }
    // Her session's server process stops answering, as behind a dead link.
    PGconn* owner = PQconnectdb(Env("VELTA_TEST_STORE").c_str());
    PGresult* r = PQexec(owner, "SELECT pid FROM pg_stat_activity WHERE usename = 'alice'");
    ASSERT_EQ(PQntuples(r), 1);
    const pid_t backend = std::stoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(owner);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    alice.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    ::kill(backend, SIGCONT);
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(TeamStoreTest, TheLayoutIsUpgradedOnceByItsOwnerAndANewerOneIsRefused) {
    const auto refusal = [&](const char* who) {
        try {
            Planner(who);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Set up by an older program: version 1, no imported tables yet.
    AsOwner("DROP TABLE velta.imported_table; DELETE FROM velta.schema_version WHERE version = 2");
    EXPECT_NE(refusal("ALICE").find("may not upgrade the team store"), std::string::npos) << refusal("ALICE");
    TTeamStore owner(Env("VELTA_TEST_STORE"));
    owner.Connect();
    EXPECT_EQ(owner.Status().SchemaVersion, 2);
    EXPECT_EQ(refusal("ALICE"), "");

    AsOwner("INSERT INTO velta.schema_version (version) VALUES (3)");
    EXPECT_NE(refusal("ALICE").find("has layout version 3, newer than this program knows (2)"), std::string::npos)
        << refusal("ALICE");
    AsOwner("DROP SCHEMA velta CASCADE");
    EXPECT_NE(refusal("BOB").find("is not set up"), std::string::npos) << refusal("BOB");
}

TEST_F(TeamStoreTest, AServerStoppedWhileABaselineIsOpenLosesNothing) {
    auto alice = Planner("ALICE");
    TDataModScope scope(*alice);
    TBaseline b = Sample("Riverside", 100);
    ASSERT_TRUE(b.Save()) << Errors();
    TBaseline open = Load("Riverside");
    const double revenue = open.RevenuePerDay();

    ASSERT_EQ(std::system(Env("VELTA_TEST_STORE_STOP").c_str()), 0);
    open.PopulationServedRetail = 555;
    EXPECT_FALSE(open.Save());
    EXPECT_NE(Errors().find("The team store"), std::string::npos) << Errors();
    // The loaded baseline is whole: an analysis using it goes on.
    EXPECT_EQ(open.RevenuePerDay(), revenue);
    EXPECT_EQ(open.BaselineName, "Riverside");

    ASSERT_EQ(std::system(Env("VELTA_TEST_STORE_START").c_str()), 0);
    {
        auto bob = Planner("BOB");
        TDataModScope bobScope(*bob);
        EXPECT_EQ(Load("Riverside").PopulationServedRetail, 100);
    }
    // The same program reconnects and saves what it kept.
    EXPECT_TRUE(open.Save()) << Errors();
    auto bob = Planner("BOB");
    TDataModScope bobScope(*bob);
    EXPECT_EQ(Load("Riverside").PopulationServedRetail, 555);
}

}  // namespace
