/*
 * Holds the word tables that generated security names are built from, each word paired with its
 * pinyin initials, and turns Latin-only text into initials. Each table is a function-local static,
 * so it is built on the first call and the returned reference stays valid for the rest of the
 * program.
 */
#include "server/market/Names.h"

#include <cctype>

// Initials here are not unique: 恒泰, 海天, 汇通 and 宏图 all give HT, so a search by initials can match
// several names built from this table.
const std::vector<TWord>& CompanyPrefixWords() {
    static const std::vector<TWord> kWords = {
        {"华信", "HX"}, {"东方", "DF"}, {"中科", "ZK"}, {"金龙", "JL"}, {"天润", "TR"},
        {"宏达", "HD"}, {"恒泰", "HT"}, {"海天", "HT"}, {"新华", "XH"}, {"国泰", "GT"},
        {"安泰", "AT"}, {"永安", "YA"}, {"长城", "CC"}, {"远东", "YD"}, {"南方", "NF"},
        {"北方", "BF"}, {"西部", "XB"}, {"中天", "ZT"}, {"光明", "GM"}, {"康达", "KD"},
        {"博威", "BW"}, {"鼎信", "DX"}, {"飞达", "FD"}, {"瑞丰", "RF"}, {"嘉实", "JS"},
        {"汇通", "HT"}, {"宏图", "HT"}, {"科达", "KD"}, {"三友", "SY"}, {"四方", "SF"},
        {"金山", "JS"}, {"银河", "YH"}, {"星光", "XG"}, {"龙腾", "LT"}, {"凯乐", "KL"},
        {"富通", "FT"}, {"顺发", "SF"}, {"盛达", "SD"}, {"泰和", "TH"}, {"鸿博", "HB"},
        {"信达", "XD"}, {"华东", "HD"}, {"华南", "HN"}, {"江南", "JN"}, {"振华", "ZH"},
        {"嘉宝", "JB"}, {"金桥", "JQ"}, {"东华", "DH"}, {"中原", "ZY"}, {"明德", "MD"},
        {"亿利", "YL"}, {"万润", "WR"}, {"联创", "LC"}, {"世纪", "SJ"}, {"风华", "FH"},
        {"海信", "HX"}, {"利民", "LM"}, {"广汇", "GH"}, {"新宇", "XY"}, {"恒立", "HL"},
        {"天马", "TM"}, {"东阳", "DY"}, {"宁波", "NB"}, {"苏州", "SZ"}, {"杭州", "HZ"},
        {"深圳", "SZ"}, {"浙江", "ZJ"}, {"江苏", "JS"}, {"福建", "FJ"}, {"山东", "SD"},
        {"安徽", "AH"}, {"湖南", "HN"}, {"四川", "SC"}, {"云南", "YN"}, {"大连", "DL"},
        {"青岛", "QD"}, {"厦门", "XM"}, {"合肥", "HF"}, {"成都", "CD"}, {"武汉", "WH"},
        {"西安", "XA"}, {"太原", "TY"}, {"南京", "NJ"}, {"天津", "TJ"}, {"上海", "SH"},
        {"北京", "BJ"}, {"华阳", "HY"}, {"正泰", "ZT"}, {"德赛", "DS"}, {"英科", "YK"},
        {"金城", "JC"}, {"雪峰", "XF"}, {"红星", "HX"}, {"白云", "BY"}, {"黄河", "HH"},
        {"泰山", "TS"}, {"昆仑", "KL"}, {"峨眉", "EM"}, {"紫光", "ZG"}, {"蓝天", "LT"},
        {"绿地", "LD"}, {"青松", "QS"}, {"春兴", "CX"}, {"秋林", "QL"}, {"冰川", "BC"},
        {"朗新", "LX"}, {"力帆", "LF"}, {"奥特", "AT"}, {"欧普", "OP"}, {"普天", "PT"},
        {"卓越", "ZY"}, {"锦江", "JJ"}, {"丰原", "FY"}, {"美盛", "MS"}, {"南山", "NS"},
    };
    return kWords;
}

const std::vector<TWord>& PolyphonicWords() {
    static const std::vector<TWord> kWords = {{"银行", "YH"}, {"重庆", "CQ"}, {"西藏", "XZ"}};
    return kWords;
}

std::string LatinInitials(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Casting to unsigned char keeps bytes above 127 within what std::isalnum and std::toupper
        // accept. Every character that is not a letter or digit is dropped, spaces included, not
        // only the listed symbols.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) out.push_back(static_cast<char>(std::toupper(u)));
    }
    return out;
}
