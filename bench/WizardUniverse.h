// A universe of 12,000 securities for the keyboard-wizard benchmarks: codes counting up from
// 600000 on both exchanges, every tenth an index, four-letter pinyin spread over the alphabet.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Commodity.h"
#include "core/KBWizard.h"

struct TWizardUniverse {
    TCommandManager commands;
    std::vector<std::unique_ptr<TCommodity>> securities;
    std::unordered_map<std::string, const TCommodity*> byCode;

    TWizardUniverse() {
        const char* letters = "ABCDEFGHJKLMNPQRSTWXYZ";
        for (int i = 0; i < 12000; ++i) {
            auto c = std::make_unique<TCommodity>();
            c->SetmwExcPre(i % 2 ? kPrefixSZ : kPrefixSH);
            c->SetmiExc(i % 2);
            c->SetmwID(static_cast<uint16_t>(i / 2));
            c->SetmeCommType(i % 10 == 0 ? ctINDEX : ctSTOCK);
            c->SetmstrCode(std::to_string(600000 + i));
            c->SetmstrName("测试股份");
            std::string py;
            for (int k = 0; k < 4; ++k) py.push_back(letters[(i * 7 + k * 13) % 22]);
            c->SetmstrPY(py);
            commands.mAddCmd(cdtCommodity, c.get());
            byCode[c->mstrFullCode()] = c.get();
            securities.push_back(std::move(c));
        }
    }
    // What the data service's kind label does: a lookup by full code, then the kind.
    std::string Label(const std::string& code) const {
        const auto it = byCode.find(code);
        if (it == byCode.end()) return {};
        return it->second->meCommType() == ctSTOCK ? (code[1] == 'H' ? "沪A" : "深A") : "指数";
    }
};
