/*
 * Reads the "inds" element of a catalogue document into TIndicator records, one per child element,
 * and appends the ones it accepts to the output. Each entry gets its own TEntryLog. ReadValues,
 * ReadParams and ReadCoords then fill the record's value, parameter and coordinate arrays, each
 * reading no more children than ChildCount allows. The attribute helpers swap a missing, malformed
 * or out-of-range value for a default or a bound and log the swap. An entry whose name FindBuiltin
 * knows is checked last by CheckBuiltin, which needs the counts the readers have set.
 */
#include "IndCatalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "BuiltinInds.h"
#include "core/TextCodec.h"
#include "core/WireCodec.h"

namespace {

// Collects the problems of one entry, each line prefixed with the entry's name.
class TEntryLog {
  public:
    // Keeps a raw pointer to the caller's problem list, so that list must outlive the log; each
    // log lives for one loop pass in ReadIndCatalog.
    TEntryLog(std::vector<std::string>* problems, std::string who)
        : problems_(problems), who_(std::move(who)) {}
    void Add(const std::string& text) { problems_->push_back(who_ + ": " + text); }

  private:
    std::vector<std::string>* problems_;
    std::string who_;
};

// The unsigned char cast keeps std::isspace defined for bytes above 127, such as UTF-8 lead bytes.
// The result views the same storage as the input.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The whole attribute as a decimal integer; false when missing or not a number.
bool ReadInt(const pugi::xml_node& node, const char* name, int64_t* out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const std::string_view text = Trim(a.value());
    const char* end = text.data() + text.size();
    // from_chars skips no whitespace and takes no '+' sign, so the text is trimmed first and "+5"
    // fails. " 12 " gives 12. "12px" stops short of end and fails. A value too big for int64_t
    // returns result_out_of_range and fails.
    const auto [p, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && p == end && !text.empty();
}

bool ReadFloat(const pugi::xml_node& node, const char* name, float* out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const std::string_view text = Trim(a.value());
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, *out);
    // from_chars accepts "inf" and "nan", so the isfinite check is what keeps them out of the
    // record.
    return ec == std::errc() && p == end && !text.empty() && std::isfinite(*out);
}

// An integer attribute held to [lo, hi]; a missing, malformed or out-of-range value gives
// `def` (or the nearest bound) and a problem line.
int64_t IntAttr(const pugi::xml_node& node, const char* name, int64_t lo, int64_t hi, int64_t def,
                TEntryLog& log, const std::string& where) {
    int64_t v = 0;
    // A missing attribute and a malformed one are treated alike. `def` is returned as is, without
    // being held to [lo, hi].
    if (!ReadInt(node, name, &v)) {
        log.Add(where + " \"" + name + "\" missing or not a number; " + std::to_string(def) +
                " taken");
        return def;
    }
    if (v < lo || v > hi) {
        // For example, lineWeight 300 with the range 0..255 logs "300 out of 0..255; 255 taken"
        // and returns 255.
        const int64_t cut = std::clamp(v, lo, hi);
        log.Add(where + " \"" + name + "\" " + std::to_string(v) + " out of " + std::to_string(lo) +
                ".." + std::to_string(hi) + "; " + std::to_string(cut) + " taken");
        return cut;
    }
    return v;
}

// An enumeration's ordinal; a missing, malformed or unknown value gives `def`.
int64_t EnumAttr(const pugi::xml_node& node, const char* name, int count, int64_t def,
                 TEntryLog& log, const std::string& where) {
    int64_t v = 0;
    // `count` is exclusive, so the accepted ordinals are 0 to count - 1.
    if (!ReadInt(node, name, &v) || v < 0 || v >= count) {
        log.Add(where + " \"" + name + "\" missing or unknown; " + std::to_string(def) + " taken");
        return def;
    }
    return v;
}

// Text that fits `bytes` bytes of code page 936, cut at a character boundary when longer.
std::string FitAnsi(const std::string& utf8, size_t bytes, bool* cut) {
    // The limit counts bytes after conversion to code page 936, not UTF-8 bytes. An uncut name
    // comes back unchanged, and a cut one is converted back from the shortened text.
    const std::string ansi = Utf8ToAnsi(utf8);
    *cut = ansi.size() > bytes;
    if (!*cut) return utf8;
    return AnsiToUtf8(CutText(ansi, bytes, TTextEncoding::Ansi));
}

// Only element nodes are kept, so comments and text between children do not shift the positions
// that children are taken by.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) out.push_back(c);
    }
    return out;
}

// The number of children to read: the count attribute, cut to the room and to the
// children present.
int ChildCount(const pugi::xml_node& group, const char* attr, int room, size_t present,
               TEntryLog& log) {
    int64_t declared = 0;
    const std::string where = std::string("\"") + group.name() + "\"";
    // A negative or unreadable count falls back to the number of children present, and that number
    // is still held to the room.
    if (!ReadInt(group, attr, &declared) || declared < 0) {
        log.Add(where + " \"" + attr + "\" missing or not a count; the " + std::to_string(present) +
                " children are taken");
        declared = static_cast<int64_t>(present);
    }
    int64_t n = declared;
    // The room check comes before the presence check. For example, declared 10 with room 8 and 5
    // present logs both lines and returns 5.
    if (n > room) {
        log.Add(where + " declares " + std::to_string(declared) + ", cut to " +
                std::to_string(room));
        n = room;
    }
    if (n > static_cast<int64_t>(present)) {
        log.Add(where + " declares " + std::to_string(n) + " but holds " + std::to_string(present));
        n = static_cast<int64_t>(present);
    }
    return static_cast<int>(n);
}

void ReadValues(const pugi::xml_node& ind, TIndicator* rec, TEntryLog& log) {
    const pugi::xml_node group = ind.child("indVals");
    if (!group) {
        log.Add("no \"indVals\"; no output values");
        return;
    }
    const std::vector<pugi::xml_node> items = Elements(group);
    // n is at most items.size(), so items[j] below is always a real element.
    const int n = ChildCount(group, "valCnt", kMaxIndVals, items.size(), log);
    rec->mbyValCount = static_cast<uint8_t>(n);
    for (int j = 0; j < n; ++j) {
        const pugi::xml_node v = items[static_cast<size_t>(j)];
        const auto k = static_cast<size_t>(j);
        const std::string where = "value " + std::to_string(j);
        bool cut = false;
        // A missing "name" attribute reads as an empty string, so the value gets an empty name and
        // no problem line.
        rec->maVal[k].mstrValName = FitAnsi(v.attribute("name").value(), kValNameBytes, &cut);
        if (cut) log.Add(where + " name cut to " + std::to_string(kValNameBytes) + " bytes");
        rec->maVal[k].mbyValType =
            static_cast<CHJDataType>(EnumAttr(v, "type", kDataTypeCount, DNON, log, where));
        rec->maValDrawStyle[k] = static_cast<TDrawStyle>(
            EnumAttr(v, "drawStyle", kDrawStyleCount, dsJoinLine, log, where));
        rec->maValLineStyle[k] =
            static_cast<TPenStyle>(EnumAttr(v, "lineStyle", kPenStyleCount, psSolid, log, where));
        rec->maValLineWeight[k] =
            static_cast<uint8_t>(IntAttr(v, "lineWeight", 0, 255, 1, log, where));
        rec->maValColor[k] =
            static_cast<uint32_t>(IntAttr(v, "color", 0, 0xFFFFFFFF, 0xFFFFFF, log, where));
    }
}

void ReadParams(const pugi::xml_node& ind, TIndicator* rec, TEntryLog& log) {
    const pugi::xml_node group = ind.child("indVars");
    if (!group) {
        log.Add("no \"indVars\"; no parameters");
        return;
    }
    const std::vector<pugi::xml_node> items = Elements(group);
    const int n = ChildCount(group, "varCnt", kMaxIndVars, items.size(), log);
    rec->mbyVarCount = static_cast<uint8_t>(n);
    // These are the bounds of int32_t, so the casts below cannot wrap.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    for (int j = 0; j < n; ++j) {
        const pugi::xml_node v = items[static_cast<size_t>(j)];
        const auto k = static_cast<size_t>(j);
        const std::string where = "parameter " + std::to_string(j);
        bool cut = false;
        rec->maIndVarName[k] = FitAnsi(v.attribute("name").value(), kVarNameBytes, &cut);
        if (cut) log.Add(where + " name cut to " + std::to_string(kVarNameBytes) + " bytes");
        TVarVal& var = rec->maDefVar[k];
        // def is read first because it is the fallback for min and max. min, max and def are not
        // ordered against each other here; only CheckBuiltin orders them, and only for built-in
        // names.
        var.mwDefault = static_cast<int32_t>(IntAttr(v, "def", lo, hi, 0, log, where));
        var.mwMin = static_cast<int32_t>(IntAttr(v, "min", lo, hi, var.mwDefault, log, where));
        var.mwMax = static_cast<int32_t>(IntAttr(v, "max", lo, hi, var.mwDefault, log, where));
    }
}

void ReadCoords(const pugi::xml_node& ind, TIndicator* rec, TEntryLog& log) {
    const pugi::xml_node group = ind.child("coordVals");
    if (!group) {
        log.Add("no \"coordVals\"; automatic scale");
        return;
    }
    const std::vector<pugi::xml_node> items = Elements(group);
    const int n = ChildCount(group, "coordCnt", kMaxCoordVals, items.size(), log);
    for (int j = 0; j < n; ++j) {
        float v = 0;
        // Only entries 0 to n - 1 are written here.
        if (!ReadFloat(items[static_cast<size_t>(j)], "value", &v)) {
            log.Add("coordinate " + std::to_string(j) +
                    " \"value\" missing or not a number; 0 taken");
            v = 0;
        }
        rec->maCoordVal[static_cast<size_t>(j)] = v;
    }
    if (n == 0) return;
    // The first entry counts the lines that follow; it may name no more lines than there
    // are values, or a chart would read values that were never set.
    const float declared = rec->maCoordVal[0];
    // A negative first value becomes 0, and a fraction is dropped. For example, with n = 4 (so
    // kMaxCoordVals is at least 4), a first value of 2.5 gives 2, which is within n - 1 = 3, and
    // "2.5 taken as 2" is logged.
    int lines = declared >= 0 ? static_cast<int>(declared) % kMaxCoordVals : 0;
    if (lines > n - 1) lines = n - 1;
    if (static_cast<float>(lines) != declared) {
        log.Add("coordinate line count " + std::to_string(declared) + " taken as " +
                std::to_string(lines));
    }
    // Entry 0 is stored back as the whole number actually used.
    rec->maCoordVal[0] = static_cast<float>(lines);
    float* first = rec->maCoordVal.data() + 1;
    // Only entries 1 to lines are sorted; entry 0 stays the count.
    if (!std::is_sorted(first, first + lines)) {
        log.Add("coordinate lines sorted into ascending order");
        std::sort(first, first + lines);
    }
    // Everything after the counted lines is zeroed, including values read but not counted. With n
    // = 4 and lines = 2, entry 3 is cleared.
    std::fill(first + lines, rec->maCoordVal.data() + kMaxCoordVals, 0.0f);
}

// Holds an entry of a built-in name to what its calculation reads and writes. False when
// it cannot be repaired (too few rows or parameters).
bool CheckBuiltin(const TBuiltinSpec& spec, TIndicator* rec, TEntryLog& log) {
    // Both refusals come before any repair. A refused record is thrown away, so a half-repaired
    // one never reaches the output.
    if (rec->mbyValCount < spec.rows) {
        log.Add("refused: its calculation writes " + std::to_string(spec.rows) +
                " rows, the entry declares " + std::to_string(rec->mbyValCount));
        return false;
    }
    if (rec->mbyVarCount < spec.params) {
        log.Add("refused: its calculation reads " + std::to_string(spec.params) +
                " parameters, the entry declares " + std::to_string(rec->mbyVarCount));
        return false;
    }
    // Extra value entries stay in the arrays, but the lowered count hides them.
    if (rec->mbyValCount > spec.rows) {
        log.Add("values past " + std::to_string(spec.rows) + " dropped: nothing computes them");
        rec->mbyValCount = spec.rows;
    }
    for (int k = 0; k < spec.rows; ++k) {
        TIndValInfo& v = rec->maVal[static_cast<size_t>(k)];
        if (v.mbyValType != spec.RowType(k)) {
            log.Add("value " + std::to_string(k) + " type " + std::to_string(v.mbyValType) +
                    " set to " + std::to_string(spec.RowType(k)));
            v.mbyValType = spec.RowType(k);
        }
    }
    for (int k = 0; k < spec.params; ++k) {
        TVarVal& var = rec->maDefVar[static_cast<size_t>(k)];
        const TVarVal was = var;
        const int32_t lowest = spec.ParamLowest(k);
        // The order matters: min is raised to the lowest value the calculation takes, then max is
        // held to at least min, then def is placed between them. With lowest 1, min -5 / max 0 /
        // def 0 becomes 1/1/1.
        var.mwMin = std::clamp(var.mwMin, lowest, kMaxIndParam);
        var.mwMax = std::clamp(var.mwMax, var.mwMin, kMaxIndParam);
        var.mwDefault = std::clamp(var.mwDefault, var.mwMin, var.mwMax);
        if (was.mwMin != var.mwMin || was.mwMax != var.mwMax || was.mwDefault != var.mwDefault) {
            log.Add("parameter " + std::to_string(k) + " min/max/def " + std::to_string(was.mwMin) +
                    "/" + std::to_string(was.mwMax) + "/" + std::to_string(was.mwDefault) +
                    " held to " + std::to_string(var.mwMin) + "/" + std::to_string(var.mwMax) +
                    "/" + std::to_string(var.mwDefault));
        }
    }
    // The calculation is attached only once every check has passed.
    rec->meCalc = spec.calc;
    return true;
}

}  // namespace

void ReadIndCatalog(const pugi::xml_node& root, std::vector<std::unique_ptr<TIndicator>>* out,
                    std::vector<std::string>* problems) {
    const pugi::xml_node inds = root.child("inds");
    // Without "inds", nothing is appended and no problem line is added.
    if (!inds) return;
    std::set<std::string> names;
    // The position counts every element, refused ones included, so the number in a log line
    // matches the entry's place in the file.
    int position = 0;
    for (const pugi::xml_node& ind : Elements(inds)) {
        const std::string name = ind.attribute("name").value();
        TEntryLog log(problems, "indicator " + std::to_string(position++) + " \"" + name + "\"");
        // A missing name attribute also reads as empty and is refused here.
        if (name.empty()) {
            log.Add("refused: no name");
            continue;
        }
        const std::string ansi = Utf8ToAnsi(name);
        if (ansi.size() > kIndNameBytes) {
            log.Add("refused: name longer than " + std::to_string(kIndNameBytes) + " bytes");
            continue;
        }
        auto rec = std::make_unique<TIndicator>();
        rec->mstrIndName = name;
        // The stored length is the code page 936 byte count, not the UTF-8 length of mstrIndName.
        rec->msdlen = static_cast<int32_t>(ansi.size());
        rec->mstrDescibe = ind.attribute("describe").value();
        // These three attributes fall back silently: a missing or malformed value is not logged.
        rec->mbMainAsis = ind.attribute("isMain").as_bool(false);
        rec->mFbdCircle = ind.attribute("circle").as_int(0);
        // ReadValues and ReadParams must run before CheckBuiltin, which compares and trims the
        // counts they set.
        ReadValues(ind, rec.get(), log);
        ReadParams(ind, rec.get(), log);
        ReadCoords(ind, rec.get(), log);
        if (const TBuiltinSpec* spec = FindBuiltin(name)) {
            // A refused entry never reaches the name set, so a later valid entry of the same name
            // is not reported as a duplicate.
            if (!CheckBuiltin(*spec, rec.get(), log)) continue;
        }
        // The duplicate is still appended after the first one; only the log line marks it.
        if (!names.insert(name).second) log.Add("a second entry of this name; the first wins");
        out->push_back(std::move(rec));
    }
}
