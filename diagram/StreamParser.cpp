/*
 * Turns the two stored forms of a diagram, the text and the tagged compact bytes, into
 * TStreamObject trees or, for the compact form, into sink events. The text parser is a recursive
 * descent with one current token: Next() fills the token fields, and a parse method starts on its
 * first token and leaves the one after its last. The compact parser moves a cursor over raw bytes
 * and picks each step by the tag it finds. TStreamTextSource checks the whole text before it hands
 * out the outer block's objects one by one. Malformed input ends in EReadError in both forms.
 */
#include "diagram/StreamParser.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "diagram/Errors.h"
#include "diagram/StreamWriter.h"

// The special members are defined here, where TStreamCompound is complete, because unique_ptr's
// deleter needs the full type, while that struct itself holds vectors of TStreamValue.
TStreamValue::TStreamValue() = default;
// Copies the compound as well, and through its vectors the whole tree of nested values, so the two
// values share no list that a later change to one could alter in the other.
TStreamValue::TStreamValue(const TStreamValue& other)
    : Kind(other.Kind), Int(other.Int), Float(other.Float), Text(other.Text),
      FCompound(other.FCompound ? std::make_unique<TStreamCompound>(*other.FCompound) : nullptr)
{
}
// The source loses its compound and then reads as having empty lists, but it keeps its Kind and
// numbers, so Kind alone does not show that a value was moved from.
TStreamValue::TStreamValue(TStreamValue&& other) noexcept = default;
TStreamValue& TStreamValue::operator=(const TStreamValue& other)
{
    // The copy is finished before this value changes. An exception while copying leaves it as it
    // was, and assigning a value from one of its own elements works although the old elements are
    // then destroyed.
    if (this != &other)
        *this = TStreamValue(other);
    return *this;
}
TStreamValue& TStreamValue::operator=(TStreamValue&& other) noexcept = default;
TStreamValue::~TStreamValue() = default;

namespace {
// Stands in for a compound that was never created, so the const accessors can return a reference
// without allocating. It lives until the program ends.
const TStreamCompound& EmptyCompound()
{
    static const TStreamCompound empty;
    return empty;
}
} // namespace

// Creates the compound on first use. The non-const accessors go through here, so calling
// Elements() on a non-const value allocates even if the caller only wants to look; read through a
// const reference to avoid that.
TStreamCompound& TStreamValue::Compound()
{
    if (!FCompound)
        FCompound = std::make_unique<TStreamCompound>();
    return *FCompound;
}
const QStringList& TStreamValue::Members() const { return (FCompound ? *FCompound : EmptyCompound()).Members; }
QStringList& TStreamValue::Members() { return Compound().Members; }
const std::vector<TStreamValue>& TStreamValue::Elements() const { return (FCompound ? *FCompound : EmptyCompound()).Elements; }
std::vector<TStreamValue>& TStreamValue::Elements() { return Compound().Elements; }
const std::vector<TStreamItem>& TStreamValue::Items() const { return (FCompound ? *FCompound : EmptyCompound()).Items; }
std::vector<TStreamItem>& TStreamValue::Items() { return Compound().Items; }
const QByteArray& TStreamValue::Bytes() const { return (FCompound ? *FCompound : EmptyCompound()).Bytes; }
QByteArray& TStreamValue::Bytes() { return Compound().Bytes; }

namespace {

// Longer tokens are refused, as a guard against runaway input.
constexpr qsizetype MaxTokenLength = 4096;
// Deeper nesting of blocks, lists and collections is refused, so that no
// input can exhaust the stack.
constexpr int MaxNesting = 200;
// What one file may describe. An object takes up to about 2.7 KB once made
// and a list entry (a text cell, a link point, a handle, a number of a list)
// up to about 0.45 KB, so a file's objects take at most about 3.6 GB however
// they are written; without these a 256 MB file of empty objects took 54
// times its size. A flowchart of 100,000 blocks and their lines has 200,000
// objects and 300,000 entries.
constexpr int MaxObjects = 1'000'000;
constexpr int MaxEntries = 2'000'000;

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// The dot counts as part of an identifier, so a dotted property path arrives as a single token.
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Each object's and item's properties gather in a reused scratch list and
// then move into a list of exactly their number: growing every small list in
// place, one allocation per doubling, cost more than the rest of the parse on
// large files. Scratch lists are leased and returned, so nesting is safe.
class TPropertyScratch {
public:
    // Hands out an empty list that still has the room of its earlier use, or a fresh one if none
    // is spare. Each nesting level holds its own lease, and after an exception an unreturned list
    // is simply destroyed.
    std::vector<TStreamProperty> Lease()
    {
        if (FSpare.empty())
            return {};
        std::vector<TStreamProperty> list = std::move(FSpare.back());
        FSpare.pop_back();
        return list;
    }
    // Moves the elements one by one into a list reserved to their number; moving the whole vector
    // would carry its spare room into the tree. The caller's scratch is given away here and must
    // be leased anew before further use.
    std::vector<TStreamProperty> Return(std::vector<TStreamProperty>& scratch)
    {
        std::vector<TStreamProperty> exact;
        exact.reserve(scratch.size());
        std::move(scratch.begin(), scratch.end(), std::back_inserter(exact));
        scratch.clear();
        FSpare.push_back(std::move(scratch));
        return exact;
    }

private:
    std::vector<std::vector<TStreamProperty>> FSpare;
};

// Identifiers repeat: every object of a class has the same property names, and
// most values are one of a few names. One shared copy of each spares an
// allocation per token on large files; the cap keeps the many unique object
// names from growing the table without bound. The table is looked up once
// per identifier of the file, so it is a flat one with a cheap hash and no
// division, kept at most half full.
class TIdentifierTable {
public:
    // Searches from the hashed slot onward until it meets the key or a free slot. The search ends
    // because the table is never more than half full. The text must not be empty, as an empty key
    // marks a free slot.
    QString Get(std::string_view text)
    {
        if (FSlots.empty())
            FSlots.resize(64);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
            TEntry& entry = FSlots[i];
            if (entry.Key.empty()) {
                QString made = QString::fromLatin1(text.data(), qsizetype(text.size()));
                // Once the cap is reached, unknown identifiers still get their string but are not
                // stored; those already in the table go on being shared.
                if (FUsed < MaxEntries) {
                    entry.Key.assign(text);
                    entry.Text = made;
                    // With 64 slots the 33rd identifier gives 66 > 64 and doubles the table to
                    // 128. At the cap of 4096 identifiers the table has 8192 slots.
                    if (++FUsed * 2 > FSlots.size())
                        Grow();
                }
                // Returns the local string, not entry.Text, because Grow() may just have replaced
                // the slots that `entry` refers to.
                return made;
            }
            if (entry.Key == text)
                return entry.Text;
        }
    }

private:
    // Hides the file's constant of the same name inside this class: it limits distinct identifiers
    // kept, not the list entries of a diagram.
    static constexpr std::size_t MaxEntries = 4096;
    struct TEntry {
        std::string Key;  // never empty once used: identifiers have a first letter
        QString Text;
    };

    // The last step folds the upper bits into the lower ones, since the mask in Get() looks only
    // at the low bits.
    static std::size_t Hash(std::string_view text)
    {
        std::uint32_t h = 2166136261u;
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }

    // Doubling keeps the size a power of two, which the masks rely on. Every key has to be placed
    // again because its slot depends on the size; keys are not compared, as those in the table are
    // already distinct.
    void Grow()
    {
        std::vector<TEntry> old(FSlots.size() * 2);
        old.swap(FSlots);
        const std::size_t mask = FSlots.size() - 1;
        for (TEntry& entry : old) {
            if (entry.Key.empty())
                continue;
            std::size_t i = Hash(entry.Key) & mask;
            while (!FSlots[i].Key.empty())
                i = (i + 1) & mask;
            FSlots[i] = std::move(entry);
        }
    }

    std::vector<TEntry> FSlots;  // a power of two in size
    std::size_t FUsed = 0;
};

// Can be used in two ways: ParseRoot() alone builds the whole tree, or CheckRoot(),
// ParseRootHeader() and then ParseNextObject() until it returns false go through the text with one
// object in memory at a time. The second way needs that order, since each call continues at the
// token where the last one stopped.
class TTextParser {
public:
    // Keeps pointers into the text, not a copy, so the byte array must outlive the parser and stay
    // unchanged. The constructor ends by reading the first token, which the parse methods expect
    // to find ready.
    explicit TTextParser(const QByteArray& text)
        : FData(text.constData()), FEnd(text.constData() + text.size())
    {
        // Some editors put a byte-order mark in front of what they save.
        if (FEnd - FPos >= 3 && std::memcmp(FPos, "\xEF\xBB\xBF", 3) == 0)
            FPos += 3;
        FStart = FPos;
        Next();
    }

    // Goes through the whole text for its syntax alone, keeping nothing,
    // then starts again at the top.
    void CheckRoot()
    {
        FStore = false;
        ParseRoot();
        // Has to come before Next() below, which fills FText for an identifier only while FStore
        // is on.
        FStore = true;
        // The second pass counts the same objects and entries again; without the reset a file of
        // 600,000 objects would reach 1,200,000 and be refused.
        FObjects = 0;
        FEntries = 0;
        FPos = FStart;
        FLine = 1;
        Next();
    }

    // The outer block's header and properties, up to its first object.
    void ParseRootHeader(TStreamObject& root)
    {
        ParseHeader(root, 0, true);
    }

    // The outer block's next object (with the blocks nested in it), read
    // into `block` so that its room serves every object; false at the end.
    bool ParseNextObject(TStreamObject& block)
    {
        // The closing "end" is not stepped over, so further calls keep returning false. What
        // follows it was already looked at by CheckRoot().
        if (AtObjectEnd())
            return false;
        ParseHeader(block, 1, false);
        // ParseHeader() replaces the name, class and properties but leaves the children alone;
        // without this the previous object's children would pile up in the block.
        block.Children.clear();
        ParseChildren(block, 1);
        return true;
    }

    TStreamObject ParseRoot()
    {
        // The outer block is depth 0. It does not count towards MaxObjects, which covers the
        // objects nested in it.
        TStreamObject root = ParseObject(0);
        // Anything after the final "end" would be dropped unseen: a second
        // diagram pasted in, or the tail of a damaged file.
        if (FToken != tkEOF) {
            if (IsObjectKeyword())
                Error("Only one diagram may be in a file");
            Error("Text after the end of the diagram");
        }
        return root;
    }

private:
    enum TToken { tkEOF, tkSymbol, tkIdent, tkString, tkInteger, tkFloat };

    void CountObject()
    {
        // Counts before comparing: object 1,000,000 still passes and the next one fails.
        if (++FObjects > MaxObjects)
            Error(QString("More than %1 objects; %2").arg(Grouped(MaxObjects), LimitsText()));
    }
    void CountEntry()
    {
        // One total for the whole file, shared by set members, list elements and collection items.
        // A nested list counts as an element and so do its own elements: ((1 2) 3) makes four
        // entries.
        if (++FEntries > MaxEntries)
            Error(QString("More than %1 list entries; %2").arg(Grouped(MaxEntries), LimitsText()));
    }
    static QString Grouped(int n)
    {
        // Qt's C locale leaves out group separators by default; setting the default options brings
        // them back, so 1000000 appears as 1,000,000 whatever the user's locale.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(n);
    }
    static QString LimitsText()
    {
        return QString("a diagram file may have at most %1 objects and %2 list entries").arg(Grouped(MaxObjects), Grouped(MaxEntries));
    }

    [[noreturn]] void Error(const QString& message) const
    {
        // Reports the line on which the current token begins. ReadBinary() moves FTokenLine
        // itself, because its data can run over many lines after the opening brace.
        throw EReadError(QString("%1 on line %2").arg(message).arg(FTokenLine));
    }
    [[noreturn]] void Expected(const QString& what) const
    {
        Error(QString("'%1' expected").arg(what));
    }

    bool IsSymbol(char c) const { return FToken == tkSymbol && FSymbol == c; }
    // The keyword must be given in lower case. Or-ing 0x20 turns 'E' (0x45) into 'e' (0x65) and
    // leaves digits and '.' as they are; '_' becomes 0x7F, which equals no letter, so it cannot
    // match by accident.
    bool IsKeyword(std::string_view keyword) const
    {
        if (FToken != tkIdent || FIdent.size() != keyword.size())
            return false;
        // Identifiers are plain ASCII letters, digits, '_' and '.'.
        for (std::size_t i = 0; i < keyword.size(); ++i)
            if ((FIdent[i] | 0x20) != keyword[i])
                return false;
        return true;
    }
    bool IsObjectKeyword() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

    void SkipBlanks()
    {
        // The cast keeps bytes above 127 from counting as negative, and so as blanks, where char
        // is signed. A NUL is not a blank: it becomes a symbol, which no rule of the grammar
        // accepts. Lines are counted by '\n', so a CR LF pair counts once.
        while (FPos < FEnd && static_cast<unsigned char>(*FPos) <= 32 && *FPos != 0) {
            if (*FPos == '\n')
                ++FLine;
            ++FPos;
        }
    }

    void CheckLength(const char* start) const
    {
        // Measures from the start of the token, quotes and codes included; exactly 4096 bytes
        // still pass. ReadString() calls it after each part, so the parts of one string are
        // measured together.
        if (FPos - start > MaxTokenLength)
            Error("Line too long");
    }

    // Reads one token into FToken and the field for its kind. The other fields keep what older
    // tokens left there, so each may be read only after FToken has been tested. At the end of the
    // text, repeated calls keep giving tkEOF.
    void Next()
    {
        SkipBlanks();
        FTokenLine = FLine;
        FTokenStart = FPos;
        if (FPos >= FEnd) {
            FToken = tkEOF;
            return;
        }
        const char* start = FPos;
        char c = *FPos;
        if (IsIdentStart(c)) {
            while (FPos < FEnd && IsIdentChar(*FPos))
                ++FPos;
            CheckLength(start);
            FToken = tkIdent;
            FIdent = std::string_view(start, std::size_t(FPos - start));
            // A syntax check needs no string: keywords are compared through FIdent, which is a
            // view into the text. FText then holds something older and must not decide anything.
            if (FStore)
                FText = FIdentifiers.Get(FIdent);
        } else if (c == '\'' || c == '#') {
            ReadString(start);
        } else if (c == '$') {
            ++FPos;
            std::uint64_t value = 0;
            bool overflow = false;
            const char* digits = FPos;
            while (FPos < FEnd && HexValue(*FPos) >= 0) {
                // If any of the top four bits is in use, the next multiplication by 16 would push
                // it out. Sixteen significant digits fit, a seventeenth does not, and leading
                // zeros do no harm.
                if (value >> 60)
                    overflow = true;
                value = value * 16 + std::uint64_t(HexValue(*FPos));
                ++FPos;
            }
            CheckLength(start);
            if (FPos == digits)
                Error("Number expected");
            // $7FFFFFFFFFFFFFFF is the largest value kept as an integer; $8000000000000000 still
            // fits the unsigned variable but takes this branch.
            if (overflow || value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
                // Too large for an integer: kept as a number no integer property accepts.
                FToken = tkFloat;
                // All such literals get the same value, 2 to the power 64, whatever their digits
                // were.
                FFloat = std::ldexp(1.0, 64);
            } else {
                FToken = tkInteger;
                FInt = std::int64_t(value);
            }
        } else if (IsDigit(c) || (c == '-' && FPos + 1 < FEnd && IsDigit(FPos[1]))) {
            // A minus sign gets here only with a digit right behind it; otherwise it becomes a
            // symbol. A plus sign never starts a number, as it joins strings.
            ReadNumber(start);
        } else {
            ++FPos;
            FToken = tkSymbol;
            FSymbol = c;
        }
    }

    void ReadNumber(const char* start)
    {
        if (*FPos == '-')
            ++FPos;
        while (FPos < FEnd && IsDigit(*FPos))
            ++FPos;
        bool isFloat = false;
        // The dot belongs to the number only if a digit follows: "5." gives the integer 5 and
        // leaves the dot for the next token.
        if (FPos + 1 < FEnd && *FPos == '.' && IsDigit(FPos[1])) {
            isFloat = true;
            ++FPos;
            while (FPos < FEnd && IsDigit(*FPos))
                ++FPos;
        }
        if (FPos < FEnd && (*FPos == 'e' || *FPos == 'E')) {
            // Looks ahead with a second pointer, so that an incomplete exponent is not consumed:
            // "2e+" gives the integer 2, and the 'e' begins an identifier.
            const char* e = FPos + 1;
            if (e < FEnd && (*e == '+' || *e == '-'))
                ++e;
            if (e < FEnd && IsDigit(*e)) {
                isFloat = true;
                FPos = e;
                while (FPos < FEnd && IsDigit(*FPos))
                    ++FPos;
            }
        }
        // The conversion must not see the suffix letter, so the end is noted first. The extra test
        // of *FPos below is needed because strchr also finds the terminating NUL. A suffix makes
        // the value a float even without a fraction: "3d" is 3.0.
        const char* numberEnd = FPos;
        // A trailing S, C or D marks a single, currency or date value.
        if (FPos < FEnd && std::strchr("sScCdD", *FPos) && *FPos) {
            isFloat = true;
            ++FPos;
        }
        CheckLength(start);
        if (!isFloat) {
            std::int64_t value = 0;
            auto res = std::from_chars(start, numberEnd, value);
            if (res.ec == std::errc() && res.ptr == numberEnd) {
                FToken = tkInteger;
                FInt = value;
                return;
            }
        }
        // Reached by real numbers and by integers that do not fit 64 bits: 9223372036854775808
        // fails the integer conversion above and becomes a float. from_chars ignores the locale,
        // so the decimal sign is a dot everywhere.
        double value = 0;
        auto res = std::from_chars(start, numberEnd, value);
        // from_chars reports numbers that are too large and too small with the same error and
        // leaves `value` alone, so the digits have to be looked at again to tell the two apart.
        if (res.ec == std::errc::result_out_of_range)
            value = OutOfRange(start, numberEnd);
        else if (res.ec != std::errc())
            Error("Number expected");
        FToken = tkFloat;
        FFloat = value;
    }

    // What a decimal beyond double's range stands for: too small a number
    // reads as zero, too large a one as an infinity (which no property
    // accepts); both keep their sign.
    static double OutOfRange(const char* start, const char* end)
    {
        const bool negative = *start == '-';
        const char* p = start + (negative ? 1 : 0);
        // The power of ten of the first significant digit.
        long magnitude = 0;
        bool seenDigit = false;
        bool inFraction = false;
        // For 0.001e400 the two zeros after the dot give -2 and the digit 1 makes it -3; with the
        // exponent 400 the sum is 397, so the number is huge. For 123e400 the digits after the
        // first raise it to 2.
        for (; p < end && (IsDigit(*p) || *p == '.'); ++p) {
            if (*p == '.') {
                inFraction = true;
            } else if (!seenDigit && *p == '0') {
                if (inFraction)
                    --magnitude;
            } else if (!seenDigit) {
                seenDigit = true;
                magnitude = inFraction ? magnitude - 1 : 0;
            } else if (!inFraction) {
                ++magnitude;
            }
        }
        long exponent = 0;
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool negativeExponent = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+'))
                ++p;
            // The cap prevents overflow on a long row of digits. It cannot change the outcome,
            // because a token has at most 4096 characters and the magnitude therefore stays far
            // below 1,000,000.
            for (; p < end && IsDigit(*p); ++p)
                exponent = std::min(exponent * 10 + (*p - '0'), 1000000L);
            if (negativeExponent)
                exponent = -exponent;
        }
        const double huge = std::numeric_limits<double>::infinity();
        // The sign of the sum is enough, since the number is already known to lie outside double's
        // range. Without a significant digit the result is zero.
        const double size = seenDigit && magnitude + exponent > 0 ? huge : 0.0;
        return negative ? -size : size;
    }

    // Quoted runs ('' stands for one apostrophe) and #codes with nothing
    // between them form one string.
    void ReadString(const char* start)
    {
        // For 'It''s'#33 the first run adds It, the second starts at the doubled apostrophe and
        // adds 's, and the code adds an exclamation mark: It's!
        QString text;
        while (FPos < FEnd && (*FPos == '\'' || *FPos == '#')) {
            if (*FPos == '\'') {
                ++FPos;
                const char* run = FPos;
                for (;;) {
                    // A quoted run may not cross a line end, so a missing closing quote is
                    // reported on its own line instead of swallowing the lines after it.
                    if (FPos >= FEnd || *FPos == '\r' || *FPos == '\n')
                        Error("Invalid string constant");
                    if (*FPos == '\'') {
                        // Each byte in the quotes becomes one character, as Latin-1. Characters
                        // beyond that range come from # codes.
                        if (FStore)
                            text += QLatin1String(run, FPos - run);
                        ++FPos;
                        if (FPos < FEnd && *FPos == '\'') {
                            run = FPos;  // the doubled apostrophe starts the next part
                            ++FPos;
                            continue;
                        }
                        break;
                    }
                    ++FPos;
                }
            } else {
                ++FPos;
                std::uint32_t code = 0;
                const char* digits = FPos;
                if (FPos < FEnd && *FPos == '$') {
                    ++FPos;
                    digits = FPos;
                    // Stopping once the code passes 0xFFFF keeps a long row of digits from
                    // overflowing it; the test below then refuses the value.
                    while (FPos < FEnd && HexValue(*FPos) >= 0 && code <= 0xFFFF)
                        code = code * 16 + std::uint32_t(HexValue(*FPos++));
                } else {
                    while (FPos < FEnd && IsDigit(*FPos) && code <= 0xFFFF)
                        code = code * 10 + std::uint32_t(*FPos++ - '0');
                }
                // The first condition catches a "#" or "#$" with no digit behind it.
                if (FPos == digits || code > 0xFFFF)
                    Error("Invalid string constant");
                // A code is one UTF-16 unit, so a character above U+FFFF is written as two codes
                // in a row, such as #$D83D#$DE00.
                if (FStore)
                    text += QChar(char16_t(code));
            }
            CheckLength(start);
        }
        FToken = tkString;
        FText = text;
    }

    // ParseObject() and ParseChildren() call each other for nested blocks. The depth test in
    // ParseHeader() ends the recursion: depth 200 is accepted, 201 is not.
    TStreamObject ParseObject(int depth)
    {
        TStreamObject object;
        ParseHeader(object, depth, true);
        ParseChildren(object, depth);
        return object;
    }

    // The "end" of the current object, or else the start of a nested one.
    bool AtObjectEnd() const
    {
        if (IsKeyword("end"))
            return true;
        if (FToken != tkIdent)
            Error("Identifier expected");
        // Reached when a property stands after a nested object: an object's properties must all
        // come before its first child.
        if (!IsObjectKeyword())
            Expected("end");
        return false;
    }

    void ParseChildren(TStreamObject& object, int depth)
    {
        while (!AtObjectEnd()) {
            // The child is parsed in a syntax check too, since that is what checks it; only the
            // result is dropped.
            TStreamObject child = ParseObject(depth + 1);
            if (FStore)
                object.Children.push_back(std::move(child));
        }
        Next();
    }

    // An object's header and its properties. `exact` gives the properties
    // a list of exactly their number, for a block that is kept; a block
    // read again and again keeps its room instead.
    void ParseHeader(TStreamObject& object, int depth, bool exact)
    {
        if (depth > MaxNesting)
            Error("Nesting too deep");
        if (depth > 0)
            CountObject();
        object.Line = FTokenLine;
        if (FToken != tkIdent)
            Error("Identifier expected");
        if (!IsObjectKeyword())
            Expected("object");
        Next();
        if (FToken != tkIdent)
            Error("Identifier expected");
        // Must be copied before Next() overwrites FText. Whether it is the name or the class shows
        // only at the following token: with a colon it is the name, without one it is the class
        // and the object has no name.
        QString first = FText;
        Next();
        if (IsSymbol(':')) {
            Next();
            if (FToken != tkIdent)
                Error("Identifier expected");
            object.Name = first;
            object.ClassName = FText;
            Next();
        } else {
            object.Name.clear();
            object.ClassName = first;
        }
        SkipPositionSuffix();
        // Used for the block that ParseNextObject() fills again and again; clear() keeps the
        // vector's room. FStore is not tested, as this way is taken only after the check has
        // turned it back on.
        if (!exact) {
            object.Properties.clear();
            while (FToken == tkIdent && !IsKeyword("end") && !IsObjectKeyword())
                object.Properties.push_back(ParseProperty(depth));
            return;
        }
        std::vector<TStreamProperty> properties = FScratch.Lease();
        // The words end, object, inherited and inline finish the property list, in any mix of
        // case, so no property can bear one of these names.
        while (FToken == tkIdent && !IsKeyword("end") && !IsObjectKeyword()) {
            TStreamProperty property = ParseProperty(depth);
            if (FStore)
                properties.push_back(std::move(property));
        }
        object.Properties = FScratch.Return(properties);
    }

    // Object and item headers may carry a position, " [n]", which says
    // nothing this program keeps.
    void SkipPositionSuffix()
    {
        if (!IsSymbol('['))
            return;
        Next();
        if (FToken != tkInteger)
            Error("Number expected");
        Next();
        if (!IsSymbol(']'))
            Expected("]");
        Next();
    }

    // The caller has made sure that the current token is an identifier. The path is taken before
    // Next() replaces FText with the text of a later token.
    TStreamProperty ParseProperty(int depth)
    {
        TStreamProperty property;
        property.Line = FTokenLine;
        property.Path = FText;
        Next();
        if (!IsSymbol('='))
            Expected("=");
        Next();
        // The value's depth goes on from the object's, so blocks, lists and collections share one
        // limit of 200 levels.
        property.Value = ParseValue(depth + 1);
        return property;
    }

    TStreamValue ParseValue(int depth)
    {
        if (depth > MaxNesting)
            Error("Nesting too deep");
        TStreamValue value;
        switch (FToken) {
        case tkInteger:
            value.Kind = TStreamValue::vaInteger;
            value.Int = FInt;
            Next();
            return value;
        case tkFloat:
            value.Kind = TStreamValue::vaFloat;
            value.Float = FFloat;
            Next();
            return value;
        case tkString:
            value.Kind = TStreamValue::vaString;
            value.Text = FText;
            Next();
            // Each piece is a token of its own, so a string joined with '+' may run over several
            // lines and be longer than MaxTokenLength.
            while (IsSymbol('+')) {
                Next();
                if (FToken != tkString)
                    Error("String expected");
                value.Text += FText;
                Next();
            }
            return value;
        case tkIdent:
            value.Kind = TStreamValue::vaIdent;
            value.Text = FText;
            Next();
            return value;
        case tkSymbol:
            break;
        case tkEOF:
            Error("Invalid property value");
        }
        switch (FSymbol) {
        case '[':
            value.Kind = TStreamValue::vaSet;
            Next();
            // The empty set is handled apart because the loop below demands an identifier first.
            // For the same reason a comma right before the closing bracket is refused.
            if (IsSymbol(']')) {
                Next();
                return value;
            }
            for (;;) {
                if (FToken != tkIdent)
                    Error("Identifier expected");
                CountEntry();
                if (FStore)
                    value.Members() << FText;
                Next();
                if (IsSymbol(']'))
                    break;
                if (!IsSymbol(','))
                    Expected(",");
                Next();
            }
            Next();
            return value;
        case '(':
            value.Kind = TStreamValue::vaList;
            Next();
            // Elements follow one another without a separator; a comma would be refused as an
            // invalid value. If the text ends inside the list, ParseValue() raises the error, so
            // the loop cannot run on.
            while (!IsSymbol(')')) {
                CountEntry();
                TStreamValue element = ParseValue(depth + 1);
                if (FStore)
                    value.Elements().push_back(std::move(element));
            }
            Next();
            return value;
        case '<':
            value.Kind = TStreamValue::vaCollection;
            Next();
            while (!IsSymbol('>')) {
                if (!IsKeyword("item"))
                    Expected("item");
                CountEntry();
                TStreamItem item;
                item.Line = FTokenLine;
                Next();
                SkipPositionSuffix();
                std::vector<TStreamProperty> properties = FScratch.Lease();
                while (!IsKeyword("end")) {
                    if (FToken != tkIdent)
                        Error("Identifier expected");
                    // The property adds one level here and ParseProperty() another for its value,
                    // so each nested collection uses two of the 200 levels, while a nested list
                    // uses one.
                    TStreamProperty property = ParseProperty(depth + 1);
                    if (FStore)
                        properties.push_back(std::move(property));
                }
                item.Properties = FScratch.Return(properties);
                Next();
                if (FStore)
                    value.Items().push_back(std::move(item));
            }
            Next();
            return value;
        case '{':
            value.Kind = TStreamValue::vaBinary;
            // FPos stands right behind the brace, since a symbol is a single character. The digits
            // are read raw and not as tokens, because data such as 1E5 would otherwise be taken
            // for a number. Next() then goes on after the closing brace.
            if (FStore)
                value.Bytes() = ReadBinary();
            else
                ReadBinary();
            Next();
            return value;
        default:
            Error("Invalid property value");
        }
    }

    // Pairs of hexadecimal digits up to the closing brace; blanks and line
    // breaks between them are ignored.
    QByteArray ReadBinary()
    {
        QByteArray bytes;
        // Holds the first digit of a pair until the second arrives, with -1 for none. "4 1" stores
        // 4, then appends 4 * 16 + 1 = 65, so a blank may even split a pair.
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (FPos >= FEnd) {
                FTokenLine = FLine;
                Error("Invalid binary value");
            }
            if (*FPos == '}') {
                ++FPos;
                break;
            }
            int v = HexValue(*FPos);
            if (v < 0) {
                FTokenLine = FLine;
                Error("Invalid binary value");
            }
            ++FPos;
            if (high < 0) {
                high = v;
            } else {
                if (FStore)
                    bytes.append(char(high * 16 + v));
                high = -1;
            }
        }
        // An odd number of digits leaves half a byte over, which is refused rather than padded.
        if (high >= 0)
            Error("Invalid binary value");
        return bytes;
    }

    // Must stay declared ahead of FPos, FStart and FTokenStart: members are initialized in order
    // of declaration, and theirs copy this one.
    const char* FData;
    const char* FEnd;
    const char* FPos = FData;
    const char* FStart = FData;  // after any byte-order mark
    const char* FTokenStart = FData;
    // False while the syntax is only checked: nothing is kept, so a check of
    // a large file allocates nothing.
    bool FStore = true;
    int FObjects = 0;
    int FEntries = 0;
    std::string_view FIdent;  // the current identifier as written
    int FLine = 1;
    int FTokenLine = 1;
    TToken FToken = tkEOF;
    char FSymbol = 0;
    // The current string's text or, while FStore is on, the current identifier's. Each new such
    // token overwrites it.
    QString FText;
    std::int64_t FInt = 0;
    double FFloat = 0;
    TPropertyScratch FScratch;
    TIdentifierTable FIdentifiers;
};

// Reads the same grammar in two ways, into a tree (ReadObject, ReadProperty, ReadValue) and as
// sink events (the Replay methods), so a change to the format has to be made in both. Paths and
// properties are stored as numbers, which CompactPath() and CompactProp() look up. The bytes are
// not copied and must stay valid while the parser is used.
class TCompactParser {
public:
    explicit TCompactParser(QByteArrayView data)
        : FPos(data.data()), FEnd(data.data() + data.size()) {}

    bool AtEnd() const { return FPos >= FEnd; }

    TStreamObject ReadObject(bool withChildren)
    {
        TStreamObject object;
        Expect(compact::BeginObject);
        object.Name = ReadString();
        object.ClassName = ReadString();
        std::vector<TStreamProperty> properties = FScratch.Lease();
        while (!AtEnd() && *FPos == compact::Property)
            properties.push_back(ReadProperty());
        object.Properties = FScratch.Return(properties);
        // A header ends after the properties: neither children nor the end tag are read or
        // demanded, so data that stops there is accepted.
        if (!withChildren)
            return object;
        while (!AtEnd() && *FPos == compact::BeginObject)
            object.Children.push_back(ReadObject(true));
        Expect(compact::EndObject);
        return object;
    }

    // The same walk, feeding the events to a sink instead of building a
    // tree. An object whose data ends before its end (a snapshot's header)
    // is left open for the caller to go on with.
    void ReplayObject(TStreamSink& sink)
    {
        Expect(compact::BeginObject);
        // Read in a statement of its own because C++ does not fix the order in which arguments are
        // evaluated; with both reads in the call, name and class could change places.
        const QString name = ReadString();
        sink.BeginObject(name, ReadString());
        while (!AtEnd() && *FPos == compact::Property)
            ReplayProperty(sink);
        while (!AtEnd() && *FPos == compact::BeginObject)
            ReplayObject(sink);
        if (AtEnd())
            return;
        Expect(compact::EndObject);
        sink.EndObject();
    }

private:
    [[noreturn]] static void Fail() { throw EReadError("Invalid stream format"); }
    void Need(qsizetype n) const
    {
        // Compares with the bytes left instead of forming FPos + n, which might point beyond the
        // data.
        if (FEnd - FPos < n)
            Fail();
    }
    char Peek() const
    {
        Need(1);
        return *FPos;
    }
    void Expect(char tag)
    {
        if (Peek() != tag)
            Fail();
        ++FPos;
    }
    template <class T>
    T ReadRaw()
    {
        Need(sizeof(T));
        T value;
        // Copied with memcpy since the value may lie at any address, aligned or not. Its bytes are
        // taken in the machine's own order.
        std::memcpy(&value, FPos, sizeof(T));
        FPos += sizeof(T);
        return value;
    }
    std::uint64_t ReadUInt()
    {
        // Seven bits per byte, lowest group first, with the top bit meaning that more follow: 0xAC
        // 0x02 gives 44 + (2 << 7) = 300. If the tenth byte still announces another, the data is
        // refused.
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            Need(1);
            const auto byte = static_cast<unsigned char>(*FPos++);
            value |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        Fail();
    }
    std::int64_t ReadInt()
    {
        const std::uint64_t u = ReadUInt();
        // The lowest bit carries the sign, so small negative numbers stay short: 0, 1, 2, 3 stand
        // for 0, -1, 1, -2.
        return std::int64_t(u >> 1) ^ -std::int64_t(u & 1);
    }
    // A length or count, which can never exceed what is left to read.
    quint32 ReadCount()
    {
        const std::uint64_t n = ReadUInt();
        // Whatever is counted takes at least one byte each, so a damaged count is caught here
        // before a caller allocates memory for it.
        if (n > std::uint64_t(FEnd - FPos))
            Fail();
        return quint32(n);
    }
    QString ReadString()
    {
        quint32 length = ReadCount();
        // The length counts UTF-16 units of two bytes, so ReadCount()'s test is not enough: a
        // length of 3 needs 6 bytes.
        Need(qsizetype(length) * 2);
        QString text(qsizetype(length), Qt::Uninitialized);
        std::memcpy(text.data(), FPos, std::size_t(length) * 2);
        FPos += qsizetype(length) * 2;
        return text;
    }

    const TPropInfo& ReadProp()
    {
        const std::uint64_t number = ReadUInt();
        // The range is tested before the cast, which would otherwise cut a larger number down to
        // one that may be in the table.
        const TPropInfo* prop = number <= 0xffffffffu ? CompactProp(quint32(number)) : nullptr;
        if (!prop)
            Fail();
        return *prop;
    }
    const QString& ReadPath(quint32& number)
    {
        const std::uint64_t n = ReadUInt();
        const QString* path = n <= 0xffffffffu ? CompactPath(quint32(n)) : nullptr;
        if (!path)
            Fail();
        number = quint32(n);
        return *path;
    }
    // Into a string kept between values: the text writer copies what it
    // is handed, so most values need no allocation of their own.
    const QString& ReadStringInto(QString& text)
    {
        // The next string value overwrites this buffer, so a sink must copy what it wants to keep
        // before it returns.
        quint32 length = ReadCount();
        Need(qsizetype(length) * 2);
        text.resize(qsizetype(length));
        std::memcpy(text.data(), FPos, std::size_t(length) * 2);
        FPos += qsizetype(length) * 2;
        return text;
    }

    void ReplayProperty(TStreamSink& sink)
    {
        Expect(compact::Property);
        quint32 number = 0;
        const QString& path = ReadPath(number);
        sink.BeginStoredProperty(path, number);
        ReplayValue(sink);
    }

    void ReplayValue(TStreamSink& sink)
    {
        char tag = Peek();
        ++FPos;
        switch (tag) {
        case compact::Integer:
            sink.IntegerValue(ReadInt());
            break;
        case compact::Ordinal: {
            // The property number comes before the value in the data, and taking it in its own
            // statement keeps that order whatever order the arguments below are evaluated in.
            const TPropInfo& prop = ReadProp();
            sink.OrdinalValue(prop, ReadInt());
            break;
        }
        case compact::Float:
            sink.FloatValue(ReadRaw<double>());
            break;
        case compact::String:
            sink.StringValue(ReadStringInto(FText));
            break;
        case compact::Ident:
            sink.IdentValue(ReadStringInto(FText));
            break;
        case compact::Set: {
            QStringList members;
            quint32 count = ReadCount();
            for (quint32 i = 0; i < count; ++i)
                members << ReadString();
            sink.SetValue(members);
            break;
        }
        case compact::Binary: {
            quint32 length = ReadCount();
            Need(qsizetype(length));
            // Makes a copy of the bytes, so the sink's array does not depend on the data being
            // replayed.
            sink.BinaryValue(QByteArray(FPos, qsizetype(length)));
            FPos += qsizetype(length);
            break;
        }
        case compact::BeginList:
            sink.BeginList();
            // Peek() fails at the end of the data, so a list without its end tag raises an error
            // instead of looping.
            while (Peek() != compact::EndList)
                ReplayValue(sink);
            ++FPos;
            sink.EndList();
            break;
        case compact::BeginCollection:
            sink.BeginCollection();
            while (Peek() != compact::EndCollection) {
                Expect(compact::BeginItem);
                sink.BeginItem();
                while (Peek() == compact::Property)
                    ReplayProperty(sink);
                Expect(compact::EndItem);
                sink.EndItem();
            }
            ++FPos;
            sink.EndCollection();
            break;
        default:
            Fail();
        }
    }

    TStreamProperty ReadProperty()
    {
        Expect(compact::Property);
        TStreamProperty property;
        const std::uint64_t number = ReadUInt();
        const QString* path = number <= 0xffffffffu ? CompactPath(quint32(number)) : nullptr;
        if (!path)
            Fail();
        property.Path = *path;
        property.Value = ReadValue();
        return property;
    }

    TStreamValue ReadValue()
    {
        TStreamValue value;
        char tag = Peek();
        ++FPos;
        switch (tag) {
        case compact::Integer:
            value.Kind = TStreamValue::vaInteger;
            value.Int = ReadInt();
            break;
        case compact::Ordinal:
            value.Kind = TStreamValue::vaOrdinal;
            // The result is not kept, as the tree stores just the raw number, but the call is
            // needed: it moves past the property number and refuses an unknown one.
            ReadProp();
            value.Int = ReadInt();
            break;
        case compact::Float:
            value.Kind = TStreamValue::vaFloat;
            value.Float = ReadRaw<double>();
            break;
        case compact::String:
            value.Kind = TStreamValue::vaString;
            value.Text = ReadString();
            break;
        case compact::Ident:
            value.Kind = TStreamValue::vaIdent;
            value.Text = ReadString();
            break;
        case compact::Set: {
            value.Kind = TStreamValue::vaSet;
            quint32 count = ReadCount();
            for (quint32 i = 0; i < count; ++i)
                value.Members() << ReadString();
            break;
        }
        case compact::Binary: {
            value.Kind = TStreamValue::vaBinary;
            quint32 length = ReadCount();
            Need(qsizetype(length));
            value.Bytes() = QByteArray(FPos, qsizetype(length));
            FPos += qsizetype(length);
            break;
        }
        case compact::BeginList:
            value.Kind = TStreamValue::vaList;
            while (Peek() != compact::EndList)
                value.Elements().push_back(ReadValue());
            ++FPos;
            break;
        case compact::BeginCollection:
            value.Kind = TStreamValue::vaCollection;
            while (Peek() != compact::EndCollection) {
                Expect(compact::BeginItem);
                TStreamItem item;
                // Reading a property below may lease further lists for collections nested in it,
                // so this item needs a lease of its own.
                std::vector<TStreamProperty> properties = FScratch.Lease();
                while (Peek() == compact::Property)
                    properties.push_back(ReadProperty());
                item.Properties = FScratch.Return(properties);
                Expect(compact::EndItem);
                value.Items().push_back(std::move(item));
            }
            ++FPos;
            break;
        default:
            Fail();
        }
        return value;
    }

    const char* FPos;
    const char* FEnd;
    TPropertyScratch FScratch;
    QString FText;
};

} // namespace

// Builds the whole tree in one pass. The result owns its strings, so the text may go once this
// returns.
TStreamObject ParseStreamText(const QByteArray& text)
{
    return TTextParser(text).ParseRoot();
}

struct TStreamTextSource::TState {
    explicit TState(const QByteArray& text) : Parser(text) {}
    TTextParser Parser;
};

// The parser points into the caller's array, which must therefore stay alive and unchanged as long
// as this source is in use.
TStreamTextSource::TStreamTextSource(const QByteArray& text)
    : FState(std::make_unique<TState>(text))
{
    // The full check comes first, so a syntax error anywhere in the text is thrown by the
    // constructor, before the caller has received a single object.
    FState->Parser.CheckRoot();
    FState->Parser.ParseRootHeader(FRoot);
}

// Takes the text over, so the caller need not keep it. FOwnText has to be declared before FState
// in the class, because the parser is built on the array's final place.
TStreamTextSource::TStreamTextSource(QByteArray&& text)
    : FOwnText(std::move(text)), FState(std::make_unique<TState>(FOwnText))
{
    FState->Parser.CheckRoot();
    FState->Parser.ParseRootHeader(FRoot);
}

// Defined here because destroying FState needs the complete TState.
TStreamTextSource::~TStreamTextSource() = default;

// Returns the same block each time, refilled, so the pointer's contents last only until the next
// call and anything kept longer must be copied or moved out. After the last object it goes on
// returning null.
const TStreamObject* TStreamTextSource::NextObject()
{
    if (FDone || !FState->Parser.ParseNextObject(FBlock)) {
        FDone = true;
        return nullptr;
    }
    return &FBlock;
}

// Reads one object with everything nested in it; bytes behind its end tag are not looked at.
TStreamObject ParseCompactStream(const QByteArray& data)
{
    return TCompactParser(data).ReadObject(true);
}

// Reads the outer object's name, class and properties and ignores what follows, so it takes a
// complete stream as well as a header alone.
TStreamObject ParseCompactHeader(const QByteArray& data)
{
    return TCompactParser(data).ReadObject(false);
}

void ReplayCompactStream(QByteArrayView data, TStreamSink& sink)
{
    TCompactParser parser(data);
    // Several objects may stand one after another in the data; empty data sends no events at all.
    while (!parser.AtEnd())
        parser.ReplayObject(sink);
}
