// A data service over a temporary program folder, a manual clock and a fake network
// library, with helpers that drive the start-up chain the way the server's answers would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/DataService.h"
#include "core/KBWizard.h"

class DataServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { ds_.reset(); }

    // (Re)creates the service over the folder; fails the test when creation fails.
    void Create();
    TStatus TryCreate();

    // Writes the type document and the small market base into the folder.
    void InstallMarketFiles();
    // Connects and runs the chain up to the code-table requests (marks unchanged).
    void StartToCodeTables();
    // Answers every awaited code table with these tables (SH, SZ, B$).
    void AnswerCodeTables(uint32_t mark = 1);
    // Answers the steps after the code tables: finance, rights, boards, memberships.
    void FinishAfterCodeTables();
    // Runs the whole chain for a guest.
    void StartAll();

    TCodeTableAnswer Table(const std::vector<TCODEITEM>& items, uint32_t mark,
                           uint32_t date = 20240105) const;
    std::vector<std::string> Codes(int32_t exchange) const;

    TTempProgramDir dir_;
    TManualHost host_;
    TFakeNet net_;
    TRecordingNotify notify_;
    TCommandManager cmds_;
    std::unique_ptr<TDataService> ds_;

    std::vector<TCODEITEM> sh_, sz_, planks_;
};
