#include "core/formats/program_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "core/formats/line_sink.h"
#include "core/formats/program_text_detail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vektrum::inline core::inline formats {
namespace {

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsEndMark(unsigned char c) { return c == 'K' || c == 'k' || c == 'A' || c == 'a'; }
constexpr bool IsSign(unsigned char c) { return c == '+' || c == '-'; }

// Classes of bytes, as bits: allowed after the first LF of a text file, and part of digit text.
constexpr std::uint8_t kAcceptedBit = 1, kDigitTextBit = 2;
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = kAcceptedBit | kDigitTextBit;
    for (unsigned char c : std::string_view("KkAa\0+-", 7)) t[c] = kAcceptedBit;
    for (unsigned char c : std::string_view("\n\r ")) t[c] = kAcceptedBit | kDigitTextBit;
    return t;
}();

// kAcceptedBit when every byte may stand after the first LF of a text file, and kDigitTextBit
// when every byte is part of digit text. Written with byte masks and no branch, so that the
// compiler does it many bytes at a time.
std::uint8_t ClassifyBytes(const unsigned char* p, std::size_t n) {
    auto is = [](bool b) { return static_cast<unsigned char>(-static_cast<int>(b)); };
    unsigned char notAccepted = 0, notDigitText = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        const unsigned char space = is(c == '\n') | is(c == '\r') | is(c == ' ');
        const unsigned char digit = is(static_cast<unsigned char>(c - '0') < 10);
        const unsigned char other = is(c == 'K') | is(c == 'k') | is(c == 'A') | is(c == 'a') | is(c == 0) |
                                    is(c == '+') | is(c == '-');
        notDigitText |= static_cast<unsigned char>(~(digit | space));
        notAccepted |= static_cast<unsigned char>(~(digit | space | other));
    }
    return static_cast<std::uint8_t>((notAccepted ? 0 : kAcceptedBit) | (notDigitText ? 0 : kDigitTextBit));
}

// Checks the bytes after the first LF chunk by chunk, so that the check can run just ahead of
// the reading while the bytes are still in the cache.
class ByteCheck {
public:
    ByteCheck(std::string_view d, std::size_t from)
        : p_(reinterpret_cast<const unsigned char*>(d.data())), size_(d.size()), done_(from) {}

    static constexpr std::size_t kChunk = 1 << 16;
    // Checks the next chunk; false once a byte that a text file may not hold was met.
    bool Next() {
        const std::size_t n = std::min(kChunk, size_ - done_);
        all_ &= ClassifyBytes(p_ + done_, n);
        done_ += n;
        return Accepted();
    }
    // Checks at least up to `pos` (or to the end); false on a byte not accepted.
    bool Upto(std::size_t pos) {
        const std::size_t end = std::min(pos, size_);
        if (done_ < end) {
            all_ &= ClassifyBytes(p_ + done_, end - done_);
            done_ = end;
        }
        return Accepted();
    }
    // The bytes from where the check stands up to `pos` were found accepted by other means.
    void Vouch(std::size_t pos) { done_ = std::max(done_, std::min(pos, size_)); }
    bool AtEnd() const { return done_ >= size_; }
    bool Accepted() const { return (all_ & kAcceptedBit) != 0; }
    bool DigitTextSoFar() const { return (all_ & kDigitTextBit) != 0; }

private:
    const unsigned char* p_;
    std::size_t size_;
    std::size_t done_;
    std::uint8_t all_ = kAcceptedBit | kDigitTextBit;
};

// The value of a digit character, 0 for any other byte.
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(c - '0');
    return t;
}();

// Bytes a first line may hold and still be a block rather than a header.
constexpr std::array<bool, 256> kBlockChars = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    for (unsigned char c : std::string_view("KkAa\r +-")) t[c] = true;
    return t;
}();

// A forward scan over the file's bytes. Every search stops at the end of the data.
class Scan {
public:
    explicit Scan(std::string_view d) : d_(d) {}
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= d_.size(); }
    char At(std::size_t i) const { return i < d_.size() ? d_[i] : ' '; }
    template <class Pred>
    bool Find(Pred pred) {
        while (pos < d_.size() && !pred(static_cast<unsigned char>(d_[pos]))) ++pos;
        return pos < d_.size();
    }
    void SkipBlanks() {
        while (pos < d_.size() && d_[pos] == ' ') ++pos;
    }
    // Appends n characters from the scan position and moves past them. Positions past
    // the end of the data give blanks (a later search then fails).
    void CopyTo(class LineBuilder& out, std::size_t n);

private:
    std::string_view d_;
};

// One block line being built, 70 characters at most; appended to the text when finished.
class LineBuilder {
public:
    explicit LineBuilder(std::size_t number) { WriteBlockNumber(buf_, number); }
    void push_back(char c) { buf_[n_++] = c; }
    void Blanks(std::size_t k) {
        std::memset(buf_ + n_, ' ', k);
        n_ += k;
    }
    char& operator[](std::size_t i) { return buf_[i]; }
    // k, three blanks, the end mark, CR LF.
    void Finish(detail::LineSink& out, char endMark) {
        const char k = CheckDigit(std::string_view(buf_, n_));
        buf_[n_++] = k;
        Blanks(3);
        buf_[n_++] = endMark;
        buf_[n_++] = '\r';
        buf_[n_++] = '\n';
        out.AppendLine(buf_, n_);
    }

private:
    char buf_[kBlockLineLength];
    std::size_t n_ = col::kNumberWidth;
};

void Scan::CopyTo(LineBuilder& out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(At(pos + i));
    pos += n;
}

// Three blanks, f (the next digit and the two characters after it), three blanks, p (the
// next digit), three blanks. False when the data end before a digit.
bool CopyFrequencyAndRepeat(Scan& scan, LineBuilder& line) {
    line.Blanks(3);
    if (!scan.Find(IsDigit)) return false;
    scan.CopyTo(line, 3);
    line.Blanks(3);
    if (!scan.Find(IsDigit)) return false;
    scan.CopyTo(line, 1);
    line.Blanks(3);
    return true;
}

// The frames of a code file written out as digits, one block per line.
std::optional<ProgramText> ReadDigitText(std::string_view d) {
    ProgramText result;
    detail::LineSink out(d.size() * 3 + kHeaderLine.size());
    out.Append(kHeaderLine);
    Scan scan(d);
    std::size_t blocks = 0;
    std::size_t lineBegin = 0;
    while (lineBegin < d.size()) {
        std::size_t lineEnd = d.find('\n', lineBegin);
        if (lineEnd == std::string_view::npos) lineEnd = d.size();
        std::size_t digits = 0;
        for (std::size_t i = lineBegin; i < lineEnd; ++i) digits += IsDigit(static_cast<unsigned char>(d[i]));
        const std::size_t next = lineEnd + 1;
        if (digits < 17) {
            lineBegin = next;
            continue;
        }
        const int axes = digits <= 20 ? 3 : digits <= 25 ? 4 : 5;
        LineBuilder line(++blocks);
        scan.pos = lineBegin;
        for (int a = 0; a < axes; ++a) {
            if (!scan.Find(IsDigit)) return std::nullopt;
            line.push_back('+');
            scan.CopyTo(line, 4);
            line.Blanks(3);
        }
        if (!scan.Find(IsDigit)) return std::nullopt;
        if (axes == 3) {
            line.Blanks(16);
            scan.CopyTo(line, 1);
            line.push_back(' ');
        } else {
            if (axes == 4) line.Blanks(8);
            scan.CopyTo(line, 2);
        }
        const unsigned first = static_cast<unsigned char>(line[48]) - '0';
        if (first & 1) line[8] = '-';
        if (first & 2) line[16] = '-';
        if (first & 4) line[24] = '-';
        if (axes > 3) {
            const unsigned second = static_cast<unsigned char>(line[49]) - '0';
            if (second & 1) line[32] = '-';
            if (second & 2) line[40] = '-';
        }
        if (!CopyFrequencyAndRepeat(scan, line)) return std::nullopt;
        line.Finish(out, 'K');
        if (axes >= 4) result.axes.a = true;
        if (axes == 5) result.axes.b = true;
        lineBegin = next;
    }
    result.text = out.Take();
    return result;
}

// A block line already in the program's own layout reads back as itself, but for the block
// number, k and the case of the end mark: each search of the scan stops in the column where
// the layout puts the field. Lines that match one of these column patterns take that
// shortcut; any other line is scanned.
// A byte outside the accepted set has class 0 and so matches no column: such a line goes the
// tolerant way, whose byte check refuses it.
enum ColumnClass : std::uint8_t {
    kBlank = 1,
    kSign = 2,
    kDigit = 4,
    kMark = 8,
    kCr = 16,
    kLf = 32,
    kNul = 64,
    kAny = 127,
    kNotSign = kAny & ~kSign,
};

constexpr std::array<std::uint8_t, 256> kColumnClass = [] {
    std::array<std::uint8_t, 256> t{};
    t[0] = kNul;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
    t[' '] = kBlank;
    t['+'] = t['-'] = kSign;
    t['K'] = t['k'] = t['A'] = t['a'] = kMark;
    t['\r'] = kCr;
    t['\n'] = kLf;
    return t;
}();

using LinePattern = std::array<std::uint8_t, kBlockLineLength>;

constexpr LinePattern MakePattern(int axes) {
    LinePattern p{};
    for (auto& c : p) c = kBlank;
    for (std::size_t i = 0; i < col::kNumberWidth; ++i) p[i] = kNotSign;
    const std::size_t signs[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (int a = 0; a < axes; ++a) {
        p[signs[a]] = kSign;
        for (std::size_t i = 1; i <= 4; ++i) p[signs[a] + i] = kAny;
    }
    p[col::kSign1] = kDigit;
    p[col::kSign2] = axes == 3 ? kBlank : kAny;
    p[col::kF] = kDigit;
    p[col::kF + 1] = p[col::kF + 2] = kAny;
    p[col::kP] = kDigit;
    p[col::kK] = kDigit;
    p[col::kEnd] = kMark;
    p[68] = kCr;
    p[69] = kLf;
    return p;
}

constexpr LinePattern kPatterns[3] = {MakePattern(3), MakePattern(4), MakePattern(5)};

int AxesBySigns(const unsigned char* l) {
    return kColumnClass[l[col::kA]] != kSign ? 3 : kColumnClass[l[col::kB]] != kSign ? 4 : 5;
}

// The check digit of a line in the layout: columns 8 to 62 hold digits or blanks or signs.
char LineCheckDigit(const unsigned char* l) {
    unsigned sum = 0;
    for (std::size_t i = col::kX; i < col::kK; ++i) sum += kDigitValue[l[i]];
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The axis count of a line in the program's own layout, 0 when it is laid out otherwise;
// with the line's check digit. Byte by byte.
int CanonicalAxesPlain(const unsigned char* l, char& k) {
    const int axes = AxesBySigns(l);
    const LinePattern& p = kPatterns[axes - 3];
    std::uint8_t bad = 0;
    for (std::size_t i = 0; i < kBlockLineLength; ++i)
        bad |= static_cast<std::uint8_t>((kColumnClass[l[i]] & p[i]) == 0);
    if (bad) return 0;
    k = LineCheckDigit(l);
    return axes;
}

#if defined(__SSE2__)
// The same 16 bytes at a time, for the common lines: the line as five loads at 0, 16, 32, 48
// and 54 (the last two overlap). A column passes when (byte - lo) & mask is at most span (a
// digit, a sign, a fixed byte), or the block number's columns hold a blank. This is narrower
// than the column classes (digit fields must hold digits, the block number digits and blanks);
// a line it turns away goes the byte-by-byte way.
constexpr std::size_t kLoads[5] = {0, 16, 32, 48, 54};

struct ColumnTest {
    std::uint8_t lo = 0, mask = 0, span = 0;
};

constexpr std::array<ColumnTest, kBlockLineLength> MakeColumnTests(int axes) {
    std::array<ColumnTest, kBlockLineLength> t{};
    const ColumnTest blank{' ', 0xFF, 0}, digit{'0', 0xFF, 9}, sign{'+', 0xFD, 0};
    for (auto& c : t) c = blank;
    for (std::size_t i = 0; i < col::kNumberWidth; ++i) t[i] = digit;  // or a blank
    const std::size_t signs[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (int a = 0; a < axes; ++a) {
        t[signs[a]] = sign;
        for (std::size_t i = 1; i <= 4; ++i) t[signs[a] + i] = digit;
    }
    t[col::kSign1] = digit;
    if (axes > 3) t[col::kSign2] = digit;
    for (std::size_t i = 0; i < 3; ++i) t[col::kF + i] = digit;
    t[col::kP] = digit;
    t[col::kK] = digit;
    t[col::kEnd] = {0, 0, 0};  // tested on its own
    t[68] = {'\r', 0xFF, 0};
    t[69] = {'\n', 0xFF, 0};
    return t;
}

// The tests per load for lines of A axes: a column passes when (byte - off) & mask is at most
// span, and in the block number columns also when it holds a blank. Fixed per axis count, so
// that a run of lines with the same count is checked with the tests held in registers.
struct alignas(16) WideTests {
    std::uint8_t off[5][16], mask[5][16], span[5][16];
    std::uint8_t numberBlank[16];  // the block number columns of the first load
    std::uint8_t digits[4][16];    // columns 8 to 62 that hold digits: what the check digit sums
    unsigned digitColumns = 0;     // how many there are
};

constexpr WideTests MakeWideTests(int axes) {
    WideTests w{};
    const auto t = MakeColumnTests(axes);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 16; ++i) {
            const std::size_t c = kLoads[j] + i;
            w.off[j][i] = t[c].lo;
            w.mask[j][i] = t[c].mask;
            w.span[j][i] = t[c].span;
            if (j < 4) {
                const bool digit = c >= col::kX && c < col::kK && t[c].lo == '0' && t[c].span == 9;
                w.digits[j][i] = digit ? 0xFF : 0;
                w.digitColumns += digit;
            }
        }
    for (std::size_t i = 0; i < 16; ++i) w.numberBlank[i] = i < col::kNumberWidth ? 0xFF : 0;
    return w;
}
constexpr WideTests kWide[3] = {MakeWideTests(3), MakeWideTests(4), MakeWideTests(5)};

// The check digit character of a digit sum (at most 55 digits of 9).
constexpr std::array<char, 512> kCheckChar = [] {
    std::array<char, 512> t{};
    for (std::size_t s = 0; s < t.size(); ++s) t[s] = static_cast<char>('0' + (10 - s % 10) % 10);
    return t;
}();

inline __m128i Load(const std::uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Whether the line at l, whose signs give it A axes, is in the layout of A axes; with its
// check digit. The digits are summed as characters, less '0' for each digit column.
template <int A>
bool LaidOutWide(const unsigned char* l, char& k) {
    const unsigned char mark = l[col::kEnd] | 0x20;
    if (mark != 'k' && mark != 'a') return false;
    constexpr const WideTests& w = kWide[A - 3];
    const __m128i zero = _mm_setzero_si128();
    __m128i over = zero, sum = zero;
    for (int j = 0; j < 5; ++j) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + kLoads[j]));
        __m128i x =
            _mm_subs_epu8(_mm_and_si128(_mm_sub_epi8(b, Load(w.off[j])), Load(w.mask[j])), Load(w.span[j]));
        if (j == 0) {
            const __m128i blank = _mm_and_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')), Load(w.numberBlank));
            x = _mm_andnot_si128(blank, x);
        }
        over = _mm_or_si128(over, x);
        if (j < 4) sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_and_si128(b, Load(w.digits[j])), zero));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)) != 0xFFFF) return false;
    const unsigned chars =
        static_cast<unsigned>(_mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
    k = kCheckChar[chars - w.digitColumns * '0'];
    return true;
}

// Patches the lines at o from the first as long as their signs give them A axes and they are
// in the layout; `broken` is set when a line of A axes is laid out otherwise.
template <int A>
std::size_t PatchRunWide(unsigned char* o, std::size_t n, detail::BlockNumbers& counter, bool& broken) {
    // A copy of the counter: the bytes stored to the lines could be its own, so that it would
    // be read back from memory after every store.
    detail::BlockNumbers number = counter;
    std::size_t j = 0;
    for (; j < n; ++j, o += kBlockLineLength) {
        if (AxesBySigns(o) != A) break;
        char k;
        if (!LaidOutWide<A>(o, k)) {
            broken = true;
            break;
        }
        std::memcpy(o, number.Text(), col::kNumberWidth);
        number.Next();
        o[col::kK] = static_cast<unsigned char>(k);
        o[col::kEnd] = static_cast<unsigned char>(o[col::kEnd] & ~0x20);  // k -> K, a -> A
    }
    counter = number;
    return j;
}
#endif

std::atomic<bool> gWideCompares {
#if defined(__SSE2__)
    true
#else
    false
#endif
};

// Copies lines already in the program's layout from `start` as long as they come, at most
// `maxLines`: each comes back as itself but for its block number, its k and an upper-case end
// mark. Returns the number of lines taken (0 when the line at `start` is laid out otherwise).
std::size_t CopyLaidOutLines(std::string_view d, std::size_t start, std::size_t maxLines, std::string& out,
                             std::size_t& blocks, AxisReport& report) {
    const std::size_t n = std::min(maxLines, (d.size() - start) / kBlockLineLength);
    if (n == 0) return 0;
    const bool wide = gWideCompares.load(std::memory_order_relaxed);
    const std::size_t base = out.size();
    out.append(d.data() + start, n * kBlockLineLength);
    auto* o = reinterpret_cast<unsigned char*>(out.data() + base);
    detail::BlockNumbers number(blocks + 1);
    int maxAxes = 3;
    std::size_t j = 0;
#if defined(__SSE2__)
    if (wide) {
        // Runs of lines with the same axis count.
        bool broken = false;
        while (j < n && !broken) {
            unsigned char* l = o + j * kBlockLineLength;
            const int axes = AxesBySigns(l);
            const std::size_t run = axes == 3   ? PatchRunWide<3>(l, n - j, number, broken)
                                    : axes == 4 ? PatchRunWide<4>(l, n - j, number, broken)
                                                : PatchRunWide<5>(l, n - j, number, broken);
            if (run != 0) maxAxes = std::max(maxAxes, axes);
            j += run;
        }
    }
#endif
    for (o += j * kBlockLineLength; j < n && !wide; ++j, o += kBlockLineLength) {
        char k = '0';
        const int axes = CanonicalAxesPlain(o, k);
        if (axes == 0) break;
        maxAxes = std::max(maxAxes, axes);
        std::memcpy(o, number.Text(), col::kNumberWidth);
        number.Next();
        o[col::kK] = static_cast<unsigned char>(k);
        o[col::kEnd] = static_cast<unsigned char>(o[col::kEnd] & ~0x20);  // k -> K, a -> A
    }
    out.resize(base + j * kBlockLineLength);  // only ever shorter: nothing is filled
    blocks += j;
    if (maxAxes >= 4) report.a = true;
    if (maxAxes == 5) report.b = true;
    return j;
}

// The program text's own form, read tolerantly: only the order of the fields matters.
std::optional<ProgramText> ReadSignedText(std::string_view d, std::size_t firstLf, bool shortcut,
                                          ByteCheck* check) {
    ProgramText result;
    // A text in the program's own form comes back at its own size.
    detail::LineSink out(d.size() + 2 * kHeaderLine.size() + kBlockLineLength);
    out.Append(kHeaderLine);
    Scan scan(d);
    bool firstIsBlock = true;
    for (std::size_t i = 0; i < firstLf; ++i) {
        if (!kBlockChars[static_cast<unsigned char>(d[i])]) {
            firstIsBlock = false;
            break;
        }
    }
    scan.pos = firstIsBlock ? 0 : firstLf;
    while (!scan.AtEnd() && (d[scan.pos] == '\r' || d[scan.pos] == '\n')) ++scan.pos;

    std::size_t blocks = 0;
    while (scan.pos + 1 < d.size()) {
        if (shortcut) {
            // Lines in the layout, a batch at a time, so that each is patched while in the cache.
            const std::size_t start = d[scan.pos] == '\n' ? scan.pos + 1 : scan.pos;
            constexpr std::size_t kBatch = 256;
            std::size_t taken = 0, lines;
            do {
                lines = CopyLaidOutLines(d, start + taken * kBlockLineLength, kBatch, out.Text(), blocks,
                                         result.axes);
                taken += lines;
            } while (lines == kBatch);
            if (taken != 0) {
                // Every byte of these lines is one a text file may hold.
                if (!check->Upto(start)) return std::nullopt;
                check->Vouch(start + taken * kBlockLineLength);
                scan.pos = start + taken * kBlockLineLength - 1;  // on the LF, as the scan leaves it
                continue;
            }
        }
        if (check && !check->Upto(scan.pos + 4 * kBlockLineLength)) return std::nullopt;
        LineBuilder line(++blocks);
        for (int a = 0; a < 3; ++a) {
            if (!scan.Find(IsSign)) return std::nullopt;
            scan.CopyTo(line, 5);
            line.Blanks(3);
        }
        int axes = 3;
        for (int a = 0; a < 2; ++a) {
            scan.SkipBlanks();
            if (scan.AtEnd() || !IsSign(static_cast<unsigned char>(d[scan.pos]))) break;
            scan.CopyTo(line, 5);
            line.Blanks(3);
            ++axes;
        }
        if (axes == 3) {
            line.Blanks(16);
            scan.CopyTo(line, 1);
            line.push_back(' ');
        } else if (axes == 4) {
            line.Blanks(8);
            scan.CopyTo(line, 2);
        } else {
            scan.SkipBlanks();
            scan.CopyTo(line, 2);
        }
        if (!CopyFrequencyAndRepeat(scan, line)) return std::nullopt;
        if (!scan.Find(IsDigit)) return std::nullopt;
        ++scan.pos;  // the k of the data is not used
        if (!scan.Find(IsEndMark)) return std::nullopt;
        const char mark = d[scan.pos];
        line.Finish(out, mark == 'K' || mark == 'k' ? 'K' : 'A');
        scan.Find([](unsigned char c) { return c == '\n'; });
        if (axes >= 4) result.axes.a = true;
        if (axes == 5) result.axes.b = true;
    }
    if (check && !check->Upto(d.size())) return std::nullopt;
    result.text = out.Take();
    return result;
}

}  // namespace

void WriteBlockNumber(char* dst, std::size_t number) {
    char digits[20];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0 && n < col::kNumberWidth);
    for (std::size_t i = 0; i < col::kNumberWidth; ++i) dst[i] = i < n ? digits[n - 1 - i] : ' ';
}

char CheckDigit(std::string_view line) {
    unsigned sum = 0;
    const std::size_t end = std::min<std::size_t>(line.size(), col::kK);
    for (std::size_t i = col::kX; i < end; ++i) sum += kDigitValue[static_cast<unsigned char>(line[i])];
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

namespace {

std::optional<ProgramText> Read(std::string_view d, bool shortcut) {
    const std::size_t firstLf = d.find('\n');
    if (firstLf == std::string_view::npos) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    bool firstLineDigits = true;
    for (std::size_t i = 0; firstLineDigits && i < firstLf; ++i)
        firstLineDigits = (kByteClass[p[i]] & kDigitTextBit) != 0;
    ByteCheck check(d, firstLf);
    if (!shortcut) {
        // Every byte checked first, then read.
        while (!check.AtEnd())
            if (!check.Next()) return std::nullopt;
        if (firstLineDigits && check.DigitTextSoFar()) return ReadDigitText(d);
        return ReadSignedText(d, firstLf, false, nullptr);
    }
    // The form is known as soon as a byte that digit text cannot hold turns up (in a program
    // text, within the first line or two); the rest is checked just ahead of the reading.
    if (firstLineDigits) {
        while (!check.AtEnd() && check.DigitTextSoFar())
            if (!check.Next()) return std::nullopt;
        if (check.DigitTextSoFar()) return ReadDigitText(d);
    }
    return ReadSignedText(d, firstLf, true, &check);
}

}  // namespace

std::optional<ProgramText> ReadProgramText(std::string_view d) { return Read(d, true); }

namespace detail {
std::optional<ProgramText> ReadProgramTextScanned(std::string_view d) { return Read(d, false); }

bool WideCompares() { return gWideCompares.load(); }
void SetWideCompares(bool on) {
#if defined(__SSE2__)
    gWideCompares.store(on);
#else
    (void)on;
#endif
}
}  // namespace detail

std::optional<ProgramText> ReadProgramText(std::span<const std::uint8_t> data) {
    return ReadProgramText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace vektrum::inline core::inline formats
