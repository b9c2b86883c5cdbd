/*
 * Checks that the server's option parser accepts both the "--name value" and "--name=value" forms
 * and fills TServerOptions from them. It also checks that the control socket and codes file paths
 * are derived from the data folder, and that out-of-range, malformed, missing or unknown values
 * are refused. The second test ties the help text to the parser in both directions: each listed
 * option must appear in the help and be known to the parser, and each "--word" found in the help
 * must be known to the parser as well.
 */
#include <gtest/gtest.h>

#include <regex>

#include "server/Options.h"

TEST(OptionsTest, ParsesEveryFormAndRefusesBadValues) {
    TServerOptions o;
    // Mixes the separate-value form with the "--data=/tmp/zt" form in one call, and gives port 0,
    // the low end of the accepted range.
    ASSERT_TRUE(ParseOptions({"--port", "0", "--data=/tmp/zt", "--seed", "42", "--clock",
                              "replay:2024-05-06T09:15@60", "--universe", "500"},
                             &o)
                    .ok());
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.dataDir, "/tmp/zt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.universe, 500);
    EXPECT_EQ(o.clock, "replay:2024-05-06T09:15@60");
    // No --control-socket or --codes-file is given, so both paths come from joining dataDir with a
    // fixed file name.
    EXPECT_EQ(ControlSocketPath(o), "/tmp/zt/control.sock");
    EXPECT_EQ(CodesFilePath(o), "/tmp/zt/codes.log");

    // Each row must fail on its own: 65536 is one past the largest 16-bit port, "12x" has trailing
    // junk, a bare "--port" lacks its value, and a replay clock needs a nonzero value after "@".
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "12x"},
        {"--port"},
        {"--nosuch", "1"},
        {"--clock", "fast"},
        {"--clock", "replay:2024-05-06T09:15"},
        {"--clock", "replay:2024-05-06T09:15@0"},
        {"--data", ""},
        {"--io-threads", "0"},
        {"--kdf-iterations", "10"},
        {"--max-per-address", "0"},
        {"--first-request-timeout", "0"},
        {"--max-queue-total", "1000"},
        {"--register-limit", "0"},
    };
    for (const auto& args : bad) {
        // A fresh options struct per row keeps one refused parse from affecting the next.
        TServerOptions x;
        EXPECT_FALSE(ParseOptions(args, &x).ok()) << args[0];
    }
}

TEST(OptionsTest, HelpDocumentsEveryOption) {
    const std::string help = HelpText();
    // Every option the parser knows appears in the help text, and nothing else is promised.
    for (const char* name : {"--port",
                             "--bind",
                             "--io-threads",
                             "--max-connections",
                             "--max-per-address",
                             "--first-request-timeout",
                             "--max-queue-total",
                             "--max-request",
                             "--max-subscriptions",
                             "--max-queue",
                             "--write-timeout",
                             "--read-timeout",
                             "--data",
                             "--control-socket",
                             "--codes-file",
                             "--seed",
                             "--universe",
                             "--history-start",
                             "--clock",
                             "--step-ms",
                             "--kdf-iterations",
                             "--account-fail-limit",
                             "--address-fail-limit",
                             "--account-wide-fail-limit",
                             "--trust-days",
                             "--register-limit",
                             "--register-window",
                             "--lock-seconds",
                             "--code-ttl",
                             "--code-resend",
                             "--ctl"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
        TServerOptions o;
        // The value "1" may be out of range for some options, so only an "unknown option" error
        // counts against the name, and any other refusal still shows the parser knows it.
        const TStatus s = ParseOptions({name, "1"}, &o);
        EXPECT_TRUE(s.ok() || s.message().find("unknown option") == std::string::npos) << name;
    }
    EXPECT_NE(help.find("--help"), std::string::npos);
    std::smatch m;
    std::string rest = help;
    // Every "--word" token in the help, apart from --help, must be known to the parser, so the
    // help cannot promise an option the parser lacks.
    while (std::regex_search(rest, m, std::regex("--[a-z-]+"))) {
        if (m.str() == "--help") {
            rest = m.suffix();
            continue;
        }
        TServerOptions o;
        const TStatus s = ParseOptions({m.str(), "1"}, &o);
        EXPECT_TRUE(s.ok() || s.message().find("unknown option") == std::string::npos) << m.str();
        rest = m.suffix();
    }
}
