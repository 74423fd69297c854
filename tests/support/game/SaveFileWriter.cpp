/*
 * Turns a save model into bytes and back through one set of layout templates. Each template takes
 * an archive: Output appends the model's values, Input overwrites them from the file, and the
 * order of calls in the template is the order of the bytes. BuildSaveFile puts a 263-byte preamble
 * before the packages in ID order and fills in the checksum last; ParseSaveFile checks the
 * preamble, then runs the same Package dispatch over one Input, whose position and failure flag
 * carry from package to package. A changed template therefore changes writing and reading
 * together. DumpSaveFile and HexBytes work apart from the archives.
 */
#include "support/game/SaveFileWriter.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "foundation/uu/UUCRC32.h"

namespace {

constexpr size_t kChecksumAt = 259;
constexpr size_t kPackagesAt = 263;

// Both directions share one description of each layout: an archive either
// puts the model's values out or takes them in.
class Output {
public:
    explicit Output(bool big) : big_(big) {}

    // The values are only read here; the parameters are non-const references so that a template
    // can call Output and Input alike.
    void U8(uint8_t& v) { bytes.push_back(v); }
    void Bool(bool& v) { bytes.push_back(v ? 1 : 0); }
    void I16(int16_t& v) { Put(static_cast<uint16_t>(v), 2); }
    void I32(int32_t& v) { Put(static_cast<uint32_t>(v), 4); }
    void U32(uint32_t& v) { Put(v, 4); }
    void Point(SaveFilePoint& p)
    {
        // x fills the low half of one 32-bit word and y the high half, so the byte order turns the
        // pair round too: (1, 2) is 01 00 02 00 in little-endian form and 00 02 00 01 in
        // big-endian. Casting x to uint16_t first keeps a negative x from spilling ones into y.
        Put(static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16, 4);
    }
    // A count of elements of bytesEach bytes that follow.
    void Count(uint32_t&, uint32_t) {}
    template <class T>
    void Size(std::vector<T>&, uint32_t)
    {
    }
    bool Failed() const { return false; }

    std::vector<uint8_t> bytes;

private:
    void Put(uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = big_ ? (width - 1 - i) * 8 : i * 8;
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    bool big_;
};

class Input {
public:
    // Keeps a reference to bytes, which must outlive the object. at must not lie past the end,
    // since the remaining length is an unsigned subtraction.
    Input(const std::vector<uint8_t>& bytes, size_t at, bool big) : bytes_(bytes), at_(at), big_(big) {}

    void U8(uint8_t& v) { v = static_cast<uint8_t>(Get(1)); }
    void Bool(bool& v) { v = Get(1) != 0; }
    void I16(int16_t& v) { v = static_cast<int16_t>(Get(2)); }
    void I32(int32_t& v) { v = static_cast<int32_t>(Get(4)); }
    void U32(uint32_t& v) { v = Get(4); }
    void Point(SaveFilePoint& p)
    {
        const uint32_t word = Get(4);
        p.x = static_cast<int16_t>(word & 0xFFFF);
        p.y = static_cast<int16_t>(word >> 16);
    }
    void Count(uint32_t& n, uint32_t bytesEach)
    {
        // Checks a count against the bytes left before Size allocates for it. The product is
        // 64-bit because 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and pass.
        if (failed_ || static_cast<uint64_t>(n) * bytesEach > bytes_.size() - at_) {
            failed_ = true;
            n = 0;
        }
    }
    template <class T>
    void Size(std::vector<T>& v, uint32_t n)
    {
        v.assign(failed_ ? 0 : n, T());
    }
    bool Failed() const { return failed_; }
    size_t At() const { return at_; }

private:
    uint32_t Get(int width)
    {
        // The first short read sets failed_ for good: later reads return 0 without moving at_, so
        // a template can run on to its end and the caller tests Failed once.
        if (failed_ || bytes_.size() - at_ < static_cast<size_t>(width)) {
            failed_ = true;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            const int shift = big_ ? (width - 1 - i) * 8 : i * 8;
            v |= static_cast<uint32_t>(bytes_[at_++]) << shift;
        }
        return v;
    }
    const std::vector<uint8_t>& bytes_;
    size_t at_;
    bool big_;
    bool failed_ = false;
};

// A u32 count, then the elements.
template <class A, class T, class F>
void CountedList(A& a, std::vector<T>& list, uint32_t bytesEach, F element)
{
    // Writing uses this size as the count; reading overwrites it in U32. The loop then runs over
    // the resized list, which is empty if the count failed.
    uint32_t n = static_cast<uint32_t>(list.size());
    a.U32(n);
    a.Count(n, bytesEach);
    a.Size(list, n);
    for (size_t i = 0; i < list.size(); ++i)
        element(list[i]);
}

template <class A>
void Bytes(A& a, std::vector<uint8_t>& list)
{
    CountedList(a, list, 1, [&](uint8_t& v) { a.U8(v); });
}
template <class A>
void Ints(A& a, std::vector<int32_t>& list)
{
    CountedList(a, list, 4, [&](int32_t& v) { a.I32(v); });
}
template <class A>
void Shorts(A& a, std::vector<int16_t>& list)
{
    CountedList(a, list, 2, [&](int16_t& v) { a.I16(v); });
}
// A run without a count of its own: n elements in reading, the list's own
// length in writing.
template <class A>
void Points(A& a, std::vector<SaveFilePoint>& run, uint32_t n)
{
    a.Count(n, 4);
    a.Size(run, n);
    for (auto& p : run)
        a.Point(p);
}
template <class A>
void Bools(A& a, std::vector<bool>& run, uint32_t n)
{
    a.Count(n, 1);
    a.Size(run, n);
    for (size_t i = 0; i < run.size(); ++i) {
        // vector<bool> hands out proxies, which can't bind to bool&, so the value goes through a
        // local and back.
        bool v = run[i];
        a.Bool(v);
        run[i] = v;
    }
}

template <class A>
void Sequence(A& a, SaveFileSequence& s)
{
    uint32_t n = static_cast<uint32_t>(s.order.size());
    a.U32(n);
    a.I32(s.first);
    a.I32(s.end);
    a.I32(s.position);
    a.I32(s.lastValue);
    // Stored as a 32-bit value, unlike the one-byte flags that go through Bool; on reading,
    // non-zero counts as true.
    int32_t started = s.started ? 1 : 0;
    a.I32(started);
    s.started = started != 0;
    // The count leads the record but its elements come after the five fields, so the length test
    // waits until here, when only the bytes from the elements on are left.
    a.Count(n, 4);
    a.Size(s.order, n);
    for (auto& v : s.order)
        a.I32(v);
}

template <class A>
void Mission(A& a, SaveFileMission& m)
{
    a.U8(m.mission);
    a.I32(m.location);
    a.Bool(m.scrollOffsetValid);
    // The offset is in the file only when the flag before it is set; reading relies on the flag
    // having just been stored in the model.
    if (m.scrollOffsetValid)
        a.I16(m.scrollOffset);
    a.Bool(m.inSubscene);
    if (m.inSubscene)
        a.I32(m.subsceneTable);
    Bytes(a, m.flags);
    Bytes(a, m.clues);
    Bytes(a, m.equipment);
    Bytes(a, m.items);
    // Two runs: the locations, then the counts.
    uint32_t n = static_cast<uint32_t>(m.visits.size());
    a.U32(n);
    // Eight bytes a visit: four in the first run, four in the second.
    a.Count(n, 8);
    a.Size(m.visits, n);
    for (auto& v : m.visits)
        a.I32(v.first);
    for (auto& v : m.visits)
        a.U32(v.second);
    for (auto& s : m.sequences)
        Sequence(a, s);
    a.U8(m.selectedClue);
    a.U8(m.equipmentPage);
    uint32_t speakers = static_cast<uint32_t>(m.speech.size());
    a.U32(speakers);
    // Eight is the least an entry can take: a four-byte number and the four-byte count of an empty
    // list. Ints checks the longer lists itself.
    a.Count(speakers, 8);
    a.Size(m.speech, speakers);
    for (auto& entry : m.speech) {
        a.I32(entry.first);
        Ints(a, entry.second);
    }
    a.Bool(m.introductionSeen);
    a.U8(m.pendingMission);
    a.I32(m.pendingLocation);
    a.Bool(m.pendingLocationValid);
    a.I32(m.pendingSubsceneTable);
    a.Bool(m.pendingSubsceneValid);
}

template <class A>
void Tile(A& a, SaveFileTile& t)
{
    a.Bool(t.started);
    if (!t.started)
        return;
    a.Point(t.emptyCell);
    uint32_t n = static_cast<uint32_t>(t.points.size());
    a.U32(n);
    Points(a, t.points, n);
}

template <class A>
void Concentration(A& a, SaveFileConcentration& c)
{
    a.Bool(c.started);
    if (!c.started)
        return;
    uint32_t cards = static_cast<uint32_t>(c.faceUp.size());
    a.U32(cards);
    // The card count is stored once and halved for the pair lists. With 4 cards the package is 1 +
    // 4 + 2 + 8 + 4 + 16 = 35 bytes. Writing takes each list's own length, so the lists must agree
    // in size or the bytes read back shifted.
    Bools(a, c.matched, cards / 2);
    // The keys need no Count call: Bools has already failed if fewer than cards / 2 bytes were
    // left, which bounds this allocation, and Get catches keys that run short.
    a.Size(c.pairKeys, cards / 2);
    for (auto& k : c.pairKeys)
        a.I32(k);
    Bools(a, c.faceUp, cards);
    Points(a, c.positions, cards);
}

template <class A>
void Carousel(A& a, SaveFileCarousel& c)
{
    Ints(a, c.ids);
    Ints(a, c.states);
    // Neither run has a count in the file, so states must be read first, and both runs must match
    // its length in a model being written.
    Points(a, c.slotPositions, static_cast<uint32_t>(c.states.size()));
    Points(a, c.trayPositions, static_cast<uint32_t>(c.states.size()));
}

template <class A>
void DragDrop(A& a, SaveFileDragDrop& d)
{
    Ints(a, d.states);
    Points(a, d.slotPoints, static_cast<uint32_t>(d.states.size()));
    Points(a, d.trayPoints, static_cast<uint32_t>(d.states.size()));
}

template <class A>
void Package(A& a, SaveFileModel& m, int id)
{
    // The case numbers are the order of the packages in the file, and kPackageNames must follow
    // the same order. Another id writes or reads nothing.
    switch (id) {
    case 0:
        Mission(a, m.mission);
        break;
    case 1:
        Tile(a, m.tile);
        break;
    case 2:
        Concentration(a, m.concentration);
        break;
    case 3:
        Bytes(a, m.stones);
        break;
    case 4:
        Ints(a, m.cipher);
        break;
    case 5:
        Carousel(a, m.carousel);
        break;
    case 6:
        Shorts(a, m.glyphs);
        break;
    case 7:
        Bytes(a, m.beacon);
        break;
    case 8:
        Bytes(a, m.grid);
        break;
    case 9:
        Bytes(a, m.herb);
        break;
    case 10:
        DragDrop(a, m.horseBrass);
        break;
    case 11:
        DragDrop(a, m.clock);
        break;
    case 12:
        DragDrop(a, m.jigsaw);
        break;
    case 13:
        DragDrop(a, m.lock);
        Ints(a, m.lockRings);
        break;
    case 14:
        DragDrop(a, m.continent);
        break;
    case 15:
        DragDrop(a, m.mosaic);
        break;
    default:
        break;
    }
}

const char* const kPackageNames[kSaveFilePackageCount] = {
    "mission",         "tile", "concentration", "stone", "cipher", "carousel", "ruin hieroglyph", "beacon",
    "grid coordinate", "herb", "horse brass",   "clock", "jigsaw", "lock",     "continent",       "mosaic"};

}  // namespace

std::vector<uint8_t> BuildSavePackage(const SaveFileModel& model, int id, bool bigEndian)
{
    Output out(bigEndian);
    // The templates need a model they may assign to, even when writing, so they get a copy.
    SaveFileModel copy = model;
    Package(out, copy, id);
    return out.bytes;
}

uint32_t SaveFileChecksum(const std::vector<uint8_t>& file)
{
    static const UUCRC32 checksum;
    if (file.size() <= kPackagesAt)
        return 0;
    return checksum.Update(file.data() + kPackagesAt, static_cast<int64_t>(file.size() - kPackagesAt), 0);
}

void FixSaveFileChecksum(std::vector<uint8_t>& file)
{
    if (file.size() < kPackagesAt)
        return;
    // Just the first mark byte decides the order here. The checksum doesn't cover its own field,
    // so storing it leaves the value valid.
    const bool big = file[257] == 'M';
    const uint32_t value = SaveFileChecksum(file);
    for (int i = 0; i < 4; ++i)
        file[kChecksumAt + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (big ? (3 - i) * 8 : i * 8));
}

std::vector<uint8_t> BuildSaveFile(const SaveFileModel& model, bool bigEndian)
{
    std::vector<uint8_t> file(256, 0);
    std::memcpy(file.data(), kSaveFileHeaderText, std::strlen(kSaveFileHeaderText));
    file.push_back(kSaveFileVersion);
    file.push_back(bigEndian ? 'M' : 'I');
    file.push_back(bigEndian ? 'M' : 'I');
    file.insert(file.end(), 4, 0);
    for (int id = 0; id < kSaveFilePackageCount; ++id) {
        const std::vector<uint8_t> package = BuildSavePackage(model, id, bigEndian);
        file.insert(file.end(), package.begin(), package.end());
    }
    FixSaveFileChecksum(file);
    return file;
}

bool ParseSaveFile(const std::vector<uint8_t>& file, SaveFileModel& model, std::string& error, bool* checksumMatches)
{
    // The templates skip the fields behind an unset flag, so values from an earlier read would
    // otherwise remain.
    model = SaveFileModel();
    if (checksumMatches != nullptr)
        *checksumMatches = false;
    if (file.size() < kPackagesAt) {
        error = "shorter than the 263 bytes before the packages";
        return false;
    }
    // The limit of 256 stops the scan inside the header when no zero byte is there. Comparing
    // lengths also refuses a text that merely begins the same way.
    const size_t length = strnlen(reinterpret_cast<const char*>(file.data()), 256);
    if (length != std::strlen(kSaveFileHeaderText) || std::memcmp(file.data(), kSaveFileHeaderText, length) != 0) {
        error = "not the save header text";
        return false;
    }
    if (file[256] != kSaveFileVersion) {
        error = "version " + std::to_string(file[256]) + ", not 26";
        return false;
    }
    const bool big = file[257] == 'M' && file[258] == 'M';
    if (!big && !(file[257] == 'I' && file[258] == 'I')) {
        error = "no byte-order mark";
        return false;
    }
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(file[kChecksumAt + static_cast<size_t>(i)]) << (big ? (3 - i) * 8 : i * 8);
    if (checksumMatches != nullptr)
        *checksumMatches = stored == SaveFileChecksum(file);
    Input in(file, kPackagesAt, big);
    for (int id = 0; id < kSaveFilePackageCount; ++id) {
        Package(in, model, id);
        // Tested after each package so that the message names the first one to run short; the
        // model keeps what was read up to then.
        if (in.Failed()) {
            error = std::string("the ") + kPackageNames[id] + " package (" + std::to_string(id) + ") ends early";
            return false;
        }
    }
    // Left-over bytes set a message but still count as success, so the result and not error tells
    // whether the read failed.
    if (in.At() != file.size())
        error = std::to_string(file.size() - in.At()) + " bytes after the last package";
    return true;
}

namespace {
std::string Text(const SaveFilePoint& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}
std::string Text(bool v)
{
    return v ? "true" : "false";
}
// A script ID as file number and table index.
std::string ScriptID(int32_t id)
{
    if (id == -1)
        return "none";
    // Unsigned, so that shifting a negative ID brings in no sign bits. For example 2621446 is 40 *
    // 65536 + 6: table 6 of file 40.
    const auto bits = static_cast<uint32_t>(id);
    return "table " + std::to_string(bits & 0xFFFF) + " of file " + std::to_string(bits >> 16);
}
std::string ScriptIDs(const std::vector<int32_t>& ids)
{
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        out += (i > 0 ? ", " : "") + ScriptID(ids[i]);
    return out + "]";
}
template <class T>
std::string Text(const std::vector<T>& list)
{
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ", ";
        // The cast turns a vector<bool> proxy into a bool, which picks that overload. The branch
        // must be constexpr because std::to_string takes no SaveFilePoint.
        if constexpr (std::is_same_v<T, SaveFilePoint> || std::is_same_v<T, bool>)
            out += Text(static_cast<T>(list[i]));
        else
            out += std::to_string(list[i]);
    }
    return out + "]";
}
std::string Text(const SaveFileDragDrop& d)
{
    return "states " + Text(d.states) + "\n  slot points " + Text(d.slotPoints) + "\n  tray points " +
           Text(d.trayPoints);
}
}  // namespace

std::string DumpSaveFile(const SaveFileModel& m)
{
    std::ostringstream out;
    const SaveFileMission& s = m.mission;
    out << "0 mission\n  mission " << int(s.mission) << ", location " << s.location << "\n  scroll offset "
        << (s.scrollOffsetValid ? std::to_string(s.scrollOffset) : "none") << "\n  subscene "
        << (s.inSubscene ? ScriptID(s.subsceneTable) : "none") << "\n  flags " << Text(s.flags) << "\n  clues "
        << Text(s.clues) << "\n  equipment " << Text(s.equipment) << "\n  items " << Text(s.items) << "\n  visits [";
    for (size_t i = 0; i < s.visits.size(); ++i)
        out << (i > 0 ? ", " : "") << s.visits[i].first << " x" << s.visits[i].second;
    out << "]\n";
    for (int i = 0; i < 5; ++i) {
        const SaveFileSequence& q = s.sequences[i];
        out << "  sequence " << i + 1 << " [" << q.first << ", " << q.end << ") "
            << (q.started ? "at " + std::to_string(q.position) + " of " + Text(q.order) : "not started") << ", last "
            << q.lastValue << "\n";
    }
    out << "  selected clue " << int(s.selectedClue) << ", equipment page " << int(s.equipmentPage) << "\n  speech";
    for (const auto& entry : s.speech)
        out << "\n    character " << entry.first << ": " << ScriptIDs(entry.second);
    out << "\n  introduction seen " << Text(s.introductionSeen) << "\n  pending mission " << int(s.pendingMission)
        << ", location " << s.pendingLocation << (s.pendingLocationValid ? " (to apply)" : " (none)")
        << "\n  pending subscene " << ScriptID(s.pendingSubsceneTable)
        << (s.pendingSubsceneValid ? " (to apply)" : " (none)") << "\n";
    out << "1 tile ";
    if (m.tile.started)
        out << "empty cell " << Text(m.tile.emptyCell) << "\n  points " << Text(m.tile.points) << "\n";
    else
        out << "not started\n";
    out << "2 concentration ";
    if (m.concentration.started)
        out << "matched " << Text(m.concentration.matched) << "\n  pair keys " << Text(m.concentration.pairKeys)
            << "\n  face up " << Text(m.concentration.faceUp) << "\n  positions " << Text(m.concentration.positions)
            << "\n";
    else
        out << "not started\n";
    out << "3 stone " << Text(m.stones) << "\n4 cipher " << Text(m.cipher) << "\n5 carousel ids "
        << Text(m.carousel.ids) << "\n  states " << Text(m.carousel.states) << "\n  slot positions "
        << Text(m.carousel.slotPositions) << "\n  tray positions " << Text(m.carousel.trayPositions)
        << "\n6 ruin hieroglyph " << Text(m.glyphs) << "\n7 beacon " << Text(m.beacon) << "\n8 grid coordinate "
        << Text(m.grid) << "\n9 herb " << Text(m.herb) << "\n10 horse brass " << Text(m.horseBrass) << "\n11 clock "
        << Text(m.clock) << "\n12 jigsaw " << Text(m.jigsaw) << "\n13 lock " << Text(m.lock) << "\n  rings "
        << Text(m.lockRings) << "\n14 continent " << Text(m.continent) << "\n15 mosaic " << Text(m.mosaic) << "\n";
    return out.str();
}

std::vector<uint8_t> HexBytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        // high holds the first digit of a pair, or -1 when none is waiting. "0A" gives 0 << 4 | 10
        // = 10; a digit left without a partner at the end is dropped.
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return bytes;
}
