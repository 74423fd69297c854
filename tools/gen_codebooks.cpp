// Generates the decoder's sixteen code trees (adventure/common/decoder/generated/CodeTables.cpp).
//
//   gen_codebooks <output.cpp>          write the generated source
//   gen_codebooks --stats               print how many codewords each length has
//
// The build target regenerate runs it over the committed file; the test
// decoder_generated_sources fails when the committed file differs from its
// output.
//
// For every codebook the value set is fixed (the tuples or pairs of its range,
// the scale-factor differences), and so are its shortest and longest codeword
// lengths. The lengths in between are chosen here: values are ranked by their
// distance from zero (sum of magnitudes, then sum of squares, then the value
// itself), lengths never decrease along the ranking, and the number of
// codewords of each length is picked level by level so that the code is
// complete (Kraft sum exactly 1), starts at the shortest length and reaches the
// longest; the share of open nodes that become leaves at each depth is the
// one that spreads the codewords most evenly over the lengths. Codewords are then assigned canonically and the trie is written as
// an array of 32-bit nodes: an internal node is 0x10000 | offset, its child for
// bit 1 is the next node and its child for bit 0 the node offset entries on; a
// leaf holds its value (below 0x10000).
//
// Only integer arithmetic is used, so the output is the same on every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CodebookShape {
    int number;
    int dimensions;  // 4, 2 or 1 (scale-factor differences)
    int range;       // each value lies in [-range, range]
    int shortest;
    int longest;
};

const CodebookShape kShapes[] = {
    {1, 4, 1, 1, 9},    {2, 4, 1, 3, 7},    {3, 4, 2, 1, 17},   {4, 4, 2, 4, 14},
    {5, 4, 3, 1, 18},   {6, 4, 3, 7, 17},   {7, 4, 4, 1, 17},   {8, 4, 4, 6, 16},
    {9, 2, 5, 1, 13},   {10, 2, 5, 5, 9},   {11, 2, 7, 2, 12},  {12, 2, 10, 2, 14},
    {13, 2, 12, 1, 16}, {14, 2, 13, 1, 14}, {15, 2, 16, 2, 17}, {16, 1, 60, 2, 21},
};

struct Symbol {
    uint32_t leaf;
    int magnitude;   // sum of |v|
    int energy;      // sum of v^2
    int length;
    uint32_t code;
};

uint32_t MakeLeaf(const CodebookShape& shape, const int* v)
{
    if (shape.dimensions == 4)
        return (uint32_t(v[0] & 15) << 12) | (uint32_t(v[1] & 15) << 8) | (uint32_t(v[2] & 15) << 4) |
               uint32_t(v[3] & 15);
    if (shape.dimensions == 2)
        return (uint32_t(v[0] & 127) << 8) | uint32_t(v[1] & 127);
    return uint32_t(v[0] + 60);
}

std::vector<Symbol> MakeSymbols(const CodebookShape& shape)
{
    std::vector<Symbol> symbols;
    const int r = shape.range;
    int v[4] = {0, 0, 0, 0};
    const int count = shape.dimensions;
    int total = 1;
    for (int i = 0; i < count; ++i)
        total *= 2 * r + 1;
    for (int index = 0; index < total; ++index) {
        int rest = index;
        int sum = 0;
        for (int i = count - 1; i >= 0; --i) {
            v[i] = rest % (2 * r + 1) - r;
            rest /= 2 * r + 1;
            sum += v[i];
        }
        if (count == 4 && (sum & 1) != 0)
            continue;
        Symbol s{};
        s.leaf = MakeLeaf(shape, v);
        for (int i = 0; i < count; ++i) {
            s.magnitude += std::abs(v[i]);
            s.energy += v[i] * v[i];
        }
        symbols.push_back(s);
    }
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
        if (a.magnitude != b.magnitude)
            return a.magnitude < b.magnitude;
        if (a.energy != b.energy)
            return a.energy < b.energy;
        return a.leaf < b.leaf;
    });
    return symbols;
}

bool Fail(const char* what, int number)
{
    std::fprintf(stderr, "gen_codebooks: codebook %d: %s\n", number, what);
    return false;
}

// Picks how many codewords each length gets (counts[length]), making a share
// of eighths of the open nodes at each depth into leaves, within the bounds
// that keep the code complete and let it reach the longest length.
bool CountLengths(const CodebookShape& shape, int64_t k, int64_t eighths, std::vector<int64_t>& counts)
{
    const int lmin = shape.shortest;
    const int lmax = shape.longest;
    counts.assign(size_t(lmax + 1), 0);
    int64_t available = int64_t(1) << lmin;  // open nodes at the current depth
    int64_t placed = 0;
    for (int depth = lmin; depth <= lmax; ++depth) {
        const int64_t remaining = k - placed;
        int64_t n;
        if (depth == lmax) {
            if (remaining != available)
                return false;
            n = remaining;
        } else {
            const int64_t span = int64_t(1) << (lmax - depth);  // leaves below one node at the longest length
            // The nodes left open must hold enough leaves that one chain of
            // them still reaches the longest length (a open nodes at depth d
            // need at least a + lmax - d leaves), and each at most span leaves.
            int64_t low = 2 * available - remaining + (lmax - depth - 1);
            if (depth == lmin)
                low = std::max<int64_t>(low, 1);
            low = std::max<int64_t>(low, 0);
            int64_t high = (available * span - remaining) / (span - 1);
            high = std::min(high, available - 1);
            if (low > high)
                return false;
            n = std::clamp((available * eighths + 4) / 8, low, high);
        }
        counts[size_t(depth)] = n;
        placed += n;
        available = 2 * (available - n);
    }
    return placed == k;
}

// Gives every ranked symbol its codeword length: the share of leaves per
// depth that spreads the codewords most evenly over the lengths (the
// smallest largest count) wins, the smaller share on a tie.
bool AssignLengths(const CodebookShape& shape, std::vector<Symbol>& symbols)
{
    const int64_t k = int64_t(symbols.size());
    std::vector<int64_t> best;
    int64_t bestPeak = k + 1;
    for (int64_t eighths = 1; eighths <= 7; ++eighths) {
        std::vector<int64_t> counts;
        if (!CountLengths(shape, k, eighths, counts))
            continue;
        const int64_t peak = *std::max_element(counts.begin(), counts.end());
        if (peak < bestPeak) {
            bestPeak = peak;
            best = counts;
        }
    }
    if (best.empty())
        return Fail("no length distribution fits", shape.number);
    size_t next = 0;
    for (int length = shape.shortest; length <= shape.longest; ++length)
        for (int64_t i = 0; i < best[size_t(length)]; ++i)
            symbols[next++].length = length;
    return next == symbols.size() ? true : Fail("symbols left over", shape.number);
}

// Canonical codewords in ranking order (lengths are non-decreasing).
void AssignCodes(std::vector<Symbol>& symbols)
{
    uint32_t code = 0;
    int length = symbols.front().length;
    for (size_t i = 0; i < symbols.size(); ++i) {
        code <<= symbols[i].length - length;
        length = symbols[i].length;
        symbols[i].code = code;
        ++code;
    }
}

struct TrieNode {
    int child[2] = {-1, -1};
    bool leaf = false;
    uint32_t value = 0;
};

bool Check(const CodebookShape& shape, const std::vector<Symbol>& symbols)
{
    // Kraft sum, counted in units of the longest length.
    uint64_t kraft = 0;
    int shortest = 64, longest = 0;
    for (const Symbol& s : symbols) {
        kraft += uint64_t(1) << (shape.longest - s.length);
        shortest = std::min(shortest, s.length);
        longest = std::max(longest, s.length);
    }
    if (kraft != (uint64_t(1) << shape.longest))
        return Fail("Kraft sum is not 1", shape.number);
    if (shortest != shape.shortest || longest != shape.longest)
        return Fail("shortest or longest length is wrong", shape.number);
    return true;
}

void Serialise(const std::vector<TrieNode>& trie, int node, std::vector<uint32_t>& out)
{
    const size_t at = out.size();
    out.push_back(0);
    if (trie[size_t(node)].leaf) {
        out[at] = trie[size_t(node)].value;
        return;
    }
    Serialise(trie, trie[size_t(node)].child[1], out);
    out[at] = 0x10000u | uint32_t(out.size() - at);
    Serialise(trie, trie[size_t(node)].child[0], out);
}

bool BuildNodes(const CodebookShape& shape, const std::vector<Symbol>& symbols, std::vector<uint32_t>& nodes)
{
    std::vector<TrieNode> trie(1);
    for (const Symbol& s : symbols) {
        int node = 0;
        for (int bit = s.length - 1; bit >= 0; --bit) {
            if (trie[size_t(node)].leaf)
                return Fail("codeword under a leaf", shape.number);
            const int b = int((s.code >> bit) & 1);
            if (trie[size_t(node)].child[b] < 0) {
                trie[size_t(node)].child[b] = int(trie.size());
                trie.emplace_back();
            }
            node = trie[size_t(node)].child[b];
        }
        if (trie[size_t(node)].leaf || trie[size_t(node)].child[0] >= 0 || trie[size_t(node)].child[1] >= 0)
            return Fail("codeword is a prefix of another", shape.number);
        trie[size_t(node)].leaf = true;
        trie[size_t(node)].value = s.leaf;
    }
    for (const TrieNode& t : trie)
        if (!t.leaf && (t.child[0] < 0 || t.child[1] < 0))
            return Fail("incomplete tree", shape.number);
    Serialise(trie, 0, nodes);
    if (nodes.size() != 2 * symbols.size() - 1)
        return Fail("node count is not 2k - 1", shape.number);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] >= 0x10000u && i + (nodes[i] & 0xFFFFu) >= nodes.size())
            return Fail("offset leaves the array", shape.number);
    return true;
}

bool Generate(std::string& text, bool stats)
{
    std::ostringstream out;
    out << "// Generated by tools/gen_codebooks.cpp; do not edit (the build target\n"
           "// regenerate rewrites it).\n"
           "#include \"decoder/CodeTables.h\"\n\nnamespace {\n";
    std::ostringstream table;
    table << "const TXCCodeTree kTXCCodeTrees[kTXCCodeTreeCount] = {\n"
             "    {nullptr, 0, 0, 0, 0},\n";
    for (const CodebookShape& shape : kShapes) {
        std::vector<Symbol> symbols = MakeSymbols(shape);
        if (!AssignLengths(shape, symbols))
            return false;
        AssignCodes(symbols);
        if (!Check(shape, symbols))
            return false;
        if (stats) {
            std::printf("codebook %2d:", shape.number);
            for (int length = shape.shortest; length <= shape.longest; ++length)
                std::printf(" %d:%d", length,
                            int(std::count_if(symbols.begin(), symbols.end(),
                                              [&](const Symbol& s) { return s.length == length; })));
            std::printf("\n");
        }
        std::vector<uint32_t> nodes;
        if (!BuildNodes(shape, symbols, nodes))
            return false;
        out << "\nconst uint32_t kNodes" << shape.number << "[" << nodes.size() << "] = {";
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i % 10 == 0)
                out << "\n   ";
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, " 0x%05X,", unsigned(nodes[i]));
            out << buffer;
        }
        out << "\n};\n";
        table << "    {kNodes" << shape.number << ", " << nodes.size() << ", " << symbols.size() << ", "
              << shape.shortest << ", " << shape.longest << "},\n";
    }
    out << "\n}  // namespace\n\n" << table.str() << "};\n";
    text = out.str();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string text;
    if (argc == 2 && std::string(argv[1]) == "--stats")
        return Generate(text, true) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_codebooks <output.cpp> | --stats\n");
        return 2;
    }
    if (!Generate(text, false))
        return 1;
    const char* path = argv[1];
    std::ofstream outFile(path, std::ios::binary);
    outFile << text;
    return outFile.good() ? 0 : 1;
}
