// A data service over a temporary program folder, a manual clock and a fake network
// library, with helpers that answer its requests the way the server would: each answer is
// encoded with the protocol codecs and delivered through mProcessData as a whole message.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/DataService.h"
#include "core/KBWizard.h"
#include "core/ProtoStartup.h"

class DataServiceFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override {
        notifyToken_.Reset();
        ds_.reset();
    }

    // (Re)creates the service over the folder; fails the test when creation fails.
    void Create();
    TStatus TryCreate();

    // Delivers one answer message.
    void Deliver(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body, uint16_t attr = 0);
    void AnswerTypeXml(uint16_t mark, const std::string& document = "");
    void AnswerMarketBase(uint16_t mark, const std::vector<uint8_t>& base = {});
    void AnswerTable(int exchange, const std::vector<TCODEITEM>& items, uint32_t mark,
                     bool server = false, uint32_t date = 20240105);
    void AnswerFile(TDataUtilType kind, uint32_t mark, uint32_t version,
                    const std::vector<uint8_t>& file = {});
    void AnswerPlanks(int tab, const std::vector<TBoardEntry>& boards);
    void AnswerMktStkPlank(int exchange, const std::vector<std::vector<TPlankRef>>& refs);

    // Writes the type document and the small market base into the folder.
    void InstallMarketFiles();
    // Connects and runs the chain up to the code-table requests (marks unchanged).
    void StartToCodeTables();
    // Answers every code table (SH, SZ, B$).
    void AnswerCodeTables(uint32_t mark = 1);
    // Answers the steps after the code tables: finance, rights, boards, memberships.
    void FinishAfterCodeTables();
    // Runs the whole chain for a guest.
    void StartAll();

    std::vector<std::string> Codes(int32_t exchange) const;

    TTempProgramDir dir_;
    TManualHost host_;
    TFakeNet net_;
    TRecordingNotify notify_;
    TListenerToken notifyToken_;  // notify_ hears the service
    TCommandManager cmds_;
    std::unique_ptr<TDataService> ds_;

    std::vector<TCODEITEM> sh_, sz_, planks_;
};
