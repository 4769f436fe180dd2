// The `small` and `workshop` data sets: realistic rows from a seed, with the
// cases the migration must handle placed in the first rows of each table (so
// every size has them) and scattered through the rest in everyday proportions.
#include <algorithm>
#include <cctype>
#include <set>

#include "testkit/workshop_internal.h"
#include "testkit/workshop_words.h"

namespace carrelo::testkit::workshop {

namespace {

using std::int64_t;
using std::string;

using std::chrono::days;
using std::chrono::sys_days;

// Left-pads the decimal form with zeros up to width and keeps longer numbers whole: digits(7, 3)
// gives "007", and digits(12345, 3) gives "12345".
string digits(int64_t n, int width) {
    string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width - static_cast<int>(s.size())), '0');
    return s;
}

// Changes one byte at a time, so in the C locale the UTF-8 bytes of accented letters pass through
// unchanged.
string lowerAscii(string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Changes one byte at a time like lowerAscii, so accented letters keep their case in the C locale.
string upperAscii(string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Letters without accents, for e-mail addresses and sites.
string plainLetters(std::string_view text) {
    // Accented letters as UTF-8 byte sequences. Each one is tried at the current position before
    // the single byte there is looked at.
    static const std::pair<std::string_view, char> accents[] = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"é", 'e'}, {"ê", 'e'},
        {"í", 'i'}, {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ü", 'u'},
        {"ç", 'c'}, {"Á", 'a'}, {"Â", 'a'}, {"É", 'e'}, {"Ê", 'e'}, {"Í", 'i'},
        {"Ó", 'o'}, {"Ô", 'o'}, {"Ú", 'u'}, {"Ç", 'c'}};
    string out;
    // "João Silva" becomes "joaosilva": "ã" maps to 'a', the space is dropped and the rest is
    // lowercased. Bytes of accented letters not in the table are dropped as well, because they are
    // not alphanumeric.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [accented, plain] : accents) {
            if (text.substr(i, accented.size()) == accented) {
                out += plain;
                i += accented.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    }
    return out;
}

// Nine random digits followed by two check digits, formatted as "000.000.000-00". The weights run
// from n+1 down to 2, and "% 11 % 10" turns a remainder of 10 into 0.
string cpf(Random& rng) {
    int d[11];
    for (int i = 0; i < 9; ++i) d[i] = static_cast<int>(rng.below(10));
    // For n = 9, if all nine digits are 1, the sum is 10+9+…+2 = 54 and 540 % 11 = 1, so the first
    // check digit is 1.
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += d[i] * (n + 1 - i);
        d[n] = (sum * 10) % 11 % 10;
    }
    string s;
    for (int i = 0; i < 11; ++i) {
        if (i == 3 || i == 6) s += '.';
        if (i == 9) s += '-';
        s += static_cast<char>('0' + d[i]);
    }
    return s;
}

// An eight-digit random root, branch 0001, and two check digits from the w1 and w2 weights, where
// a remainder below 2 gives 0. Formatted as "00.000.000/0001-00".
string cnpj(Random& rng) {
    int d[14];
    for (int i = 0; i < 8; ++i) d[i] = static_cast<int>(rng.below(10));
    d[8] = 0, d[9] = 0, d[10] = 0, d[11] = 1;
    static constexpr int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += d[i] * w1[i];
    d[12] = sum % 11 < 2 ? 0 : 11 - sum % 11;
    sum = 0;
    for (int i = 0; i < 13; ++i) sum += d[i] * w2[i];
    d[13] = sum % 11 < 2 ? 0 : 11 - sum % 11;
    string s;
    for (int i = 0; i < 14; ++i) {
        if (i == 2 || i == 5) s += '.';
        if (i == 8) s += '/';
        if (i == 12) s += '-';
        s += static_cast<char>('0' + d[i]);
    }
    return s;
}

// Prefix 789, nine random digits, then the check digit. Digits at odd zero-based positions weigh
// 3, and "(10 - sum % 10) % 10" gives 0 rather than 10 when the sum is a multiple of 10, such as
// 30.
string ean13(Random& rng) {
    string s = "789";
    for (int i = 0; i < 9; ++i) s += static_cast<char>('0' + rng.below(10));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (s[static_cast<std::size_t>(i)] - '0') * (i % 2 ? 3 : 1);
    s += static_cast<char>('0' + (10 - sum % 10) % 10);
    return s;
}

// Letters first, then digits: alnum(rng, 2, 3) gives something like "QK407".
string alnum(Random& rng, int letters, int numbers) {
    string s;
    for (int i = 0; i < letters; ++i) s += static_cast<char>('A' + rng.below(26));
    for (int i = 0; i < numbers; ++i) s += static_cast<char>('0' + rng.below(10));
    return s;
}

// How an order names a type or a brand: usually as the table has it, sometimes
// with punctuation or other letter case, sometimes not at all.
enum class Spelling { Exact, Period, Apostrophe, Comma, Backquote, Case, Missing, Unknown };

// Missing and Unknown reach the default and return the name unchanged, because spelledName handles
// both before it calls this.
string spell(const string& name, Spelling how) {
    switch (how) {
        case Spelling::Exact:
            return name;
        case Spelling::Period: {
            // "LG" becomes "L.G.", longer names get a final period.
            if (name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char c) {
                    return std::isupper(static_cast<unsigned char>(c));
                })) {
                string s;
                for (char c : name) s += string(1, c) + ".";
                return s;
            }
            return name + ".";
        }
        case Spelling::Apostrophe: {
            // After the second character, never inside a UTF-8 sequence.
            std::size_t at = std::min<std::size_t>(2, name.size());
            while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
            return name.substr(0, at) + "'" + name.substr(at);
        }
        case Spelling::Comma:
            return name + ",";
        case Spelling::Backquote:
            return "`" + name;
        // Lowercases the name, or uppercases it when it is already lowercase, so "LG" becomes "lg"
        // and "sony" becomes "SONY". A name with no ASCII letters comes back unchanged.
        case Spelling::Case: {
            const string lower = lowerAscii(name);
            return lower != name ? lower : upperAscii(name);
        }
        default:
            return name;
    }
}

// All cross-table facts are planned in the constructor from plan_: type and brand names, client
// codes and names, products, and order numbers. Each row is then drawn from its own table's stream
// in rng_. Rows of later tables can therefore refer to codes and numbers that the earlier tables
// hold.
class RandomSource : public RowSource {
  public:
    RandomSource(const Counts& counts, std::uint64_t seed, bool asText)
        : counts_(counts), asText_(asText), plan_(seed ^ 0x5DEECE66DULL) {
        // One stream per table, seeded from the seed and the table's position, so drawing one
        // table's rows never consumes another table's stream. plan_ has a seed of its own.
        for (int t = 0; t < kTableCount; ++t)
            rng_.emplace_back(seed * 0x9E3779B97F4A7C15ULL +
                              static_cast<std::uint64_t>(t + 1) * 0xD1B54A32D192ED03ULL);
        plan();
    }

    bool next(TableId table, Row& row) override {
        // Once produced_ reaches the planned count the table is finished, so a count of 0 yields
        // no rows. i is the zero-based row index, and the ID columns write i + 1.
        if (produced_[table] == counts_[table]) return false;
        const int64_t i = produced_[table]++;
        switch (table) {
            case kCliente:
                client(i, row);
                break;
            case kProduto:
                product(i, row);
                break;
            case kTipo:
                // types_ and brands_ hold exactly count(kTipo) and count(kMarca) names after
                // plan(), so indexing by i stays in range.
                row = {int64_t{i + 1}, types_[static_cast<std::size_t>(i)]};
                break;
            case kMarca:
                row = {int64_t{i + 1}, brands_[static_cast<std::size_t>(i)]};
                break;
            case kOrdem:
                order(i, row);
                break;
            case kPeca:
                part(i, row);
                break;
            default:
                return false;
        }
        return true;
    }

  private:
    // cost and price are in cents; unit indexes words::units.
    struct Product {
        string code;
        string description;
        int64_t cost = 0;  // cents
        int64_t price = 0;
        std::size_t unit = 0;
    };

    int64_t count(TableId t) const { return counts_[t]; }

    // Names and codes that rows of other tables refer to.
    void plan() {
        // The home city is one of the first ten cities, or of all of them when the list is
        // shorter. Clients live there 70% of the time.
        home_ = plan_.below(words::cities.size() < 10 ? words::cities.size() : 10);

        std::vector<string> typeNames(words::deviceTypes.begin(), words::deviceTypes.end());
        shuffle(typeNames);
        // After the shuffled word list runs out, names combine a type with a variant, and then add
        // a counter once every pair is used. With 3 types and 2 variants, v = 0 gives "type0
        // variant0" and v = 6 gives "type0 variant0 1".
        for (std::size_t v = 0; typeNames.size() < static_cast<std::size_t>(count(kTipo)); ++v) {
            typeNames.push_back(
                string(words::deviceTypes[v % words::deviceTypes.size()]) + " " +
                string(words::deviceTypeVariants[(v / words::deviceTypes.size()) %
                                                 words::deviceTypeVariants.size()]) +
                (v >= words::deviceTypes.size() * words::deviceTypeVariants.size()
                     ? " " + std::to_string(
                                 v / (words::deviceTypes.size() * words::deviceTypeVariants.size()))
                     : ""));
        }
        // Keeps the first count(kTipo) names, which is a shuffled subset when the list is longer
        // than the count.
        types_.assign(typeNames.begin(), typeNames.begin() + count(kTipo));
        // A type stored with periods, which no order can find.
        if (types_.size() >= 3) types_.back() = "T.V. de tubo";

        std::vector<string> brandNames(words::brands.begin(), words::brands.end());
        shuffle(brandNames);
        // Built in the same way as the type names: prefix plus suffix, with a number once all
        // combos are taken.
        for (std::size_t v = 0; brandNames.size() < static_cast<std::size_t>(count(kMarca)); ++v) {
            const std::size_t combos = words::brandPrefixes.size() * words::brandSuffixes.size();
            brandNames.push_back(string(words::brandPrefixes[v % words::brandPrefixes.size()]) +
                                 string(words::brandSuffixes[(v / words::brandPrefixes.size()) %
                                                             words::brandSuffixes.size()]) +
                                 (v >= combos ? " " + std::to_string(v / combos) : ""));
        }
        brands_.assign(brandNames.begin(), brandNames.begin() + count(kMarca));
        if (brands_.size() >= 4) {
            brands_[brands_.size() - 2] = "Gradiente S.A.";  // stored with periods
            brands_.back() = brands_.front();                // two brands with the same name
        }

        int64_t code = 0;
        for (int64_t i = 0; i < count(kCliente); ++i) {
            // Codes rise from 1, and 5% of clients follow a gap of 1 to 3. unknownClient_ is one
            // past the last code, so order codes from unknownClient_ to unknownClient_ + 99 never
            // match a client.
            code += 1 + (plan_.chance(50) ? plan_.between(1, 3) : 0);  // deleted clients leave gaps
            clientCodes_.push_back(code);
            const bool business = plan_.chance(150);
            clientBusiness_.push_back(business);
            clientNames_.push_back(business ? businessName(plan_) : personName(plan_));
        }
        unknownClient_ = code + 1;

        std::set<string> codes;
        for (int64_t i = 0; i < count(kProduto); ++i) {
            Product p;
            p.code = productCode(i);
            // A code already taken gets "-<index>" appended. The second insert records that
            // changed code, so later products cannot take it either.
            if (!codes.insert(p.code).second) p.code += "-" + std::to_string(i);
            codes.insert(p.code);
            p.description = partDescription(plan_);
            // Costs fall in three bands: half from 0.10 to 10.00, 35% from 10.00 to 100.00, and
            // 15% from 100.00 to 800.00. The price adds a markup of 1.4 to 2.5 times, so a cost of
            // 1000 cents at 180 gives 1800.
            const int band = static_cast<int>(plan_.below(100));
            p.cost = band < 50   ? plan_.between(10, 1000)
                     : band < 85 ? plan_.between(1000, 10000)
                                 : plan_.between(10000, 80000);
            p.price = p.cost * plan_.between(140, 250) / 100;
            p.unit = plan_.below(words::units.size());
            products_.push_back(std::move(p));
        }

        int64_t number = 0;
        for (int64_t i = 0; i < count(kOrdem); ++i) {
            // Order numbers rise by one, with a skipped number in 2% of steps.
            number += 1 + (plan_.chance(20) ? 1 : 0);
            orderNumbers_.push_back(number);
        }
    }

    template <class T>
    void shuffle(std::vector<T>& v) {
        // A Fisher–Yates shuffle driven by plan_, so the order depends only on the seed.
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[plan_.below(i)]);
    }

    // Half are female names. A quarter get a second given name if it differs from the first, 40%
    // get a middle surname, and the last surname is a joined one in 20% of names.
    static string personName(Random& rng) {
        const bool female = rng.chance(500);
        string name(rng.pick(female ? words::femaleNames : words::maleNames));
        if (rng.chance(250)) {
            const string second(rng.pick(female ? words::femaleNames : words::maleNames));
            if (second != name) name += " " + second;
        }
        if (rng.chance(400)) name += " " + string(rng.pick(words::surnames));
        if (rng.chance(200)) return name + " " + string(rng.pick(words::joinedSurnames));
        return name + " " + string(rng.pick(words::surnames));
    }

    // Kind, surname and legal form. Form 3 adds no suffix.
    static string businessName(Random& rng) {
        string name(rng.pick(words::businessKinds));
        name += " " + string(rng.pick(words::surnames));
        const int form = rng.between(0, 3);
        if (form == 0) name += " Ltda.";
        if (form == 1) name += " & Filhos Ltda";
        if (form == 2) name += " ME";
        return name;
    }

    // Kind and spec, then a part brand unless the drawn entry is empty. Afterwards 2% end with a
    // period, 1% are all uppercase and 0.5% end with a trailing space.
    static string partDescription(Random& rng) {
        const words::PartKind& kind = rng.pick(words::partKinds);
        string text(kind.name);
        text += " " + string(rng.pick(kind.specs));
        const std::string_view brand = rng.pick(words::partBrands);
        if (!brand.empty()) text += " " + string(brand);
        // Most entries carry the model or the part number they fit, which keeps
        // descriptions mostly apart; the generic rest repeats now and then.
        if (!rng.chance(100)) {
            const int letters = rng.between(2, 3);
            text += " " + alnum(rng, letters, rng.between(3, 4));
        }
        if (rng.chance(20)) text += ".";
        if (rng.chance(10)) text = upperAscii(text);
        if (rng.chance(5)) text += " ";
        return text;
    }

    // n grows with i, so codes rise through the table: i = 10 gives 1070 to 1076. The forms are
    // 55% zero-padded ("001070"), 20% plain, 15% "ABC-1070", 5% a lowercase prefix with no dash,
    // 3% "EBR1070A" and 2% a leading blank.
    string productCode(int64_t i) {
        // The codes that sort unlike numbers: "10" before "9", a blank first.
        if (i == 4) return "10";
        if (i == 5) return "9";
        const int64_t n = 1000 + i * 7 + plan_.between(0, 6);
        const int form = static_cast<int>(plan_.below(100));
        if (form < 55) return digits(n, 6);
        if (form < 75) return std::to_string(n);
        if (form < 90)
            return upperAscii(plainLetters(plan_.pick(words::partKinds).name).substr(0, 3)) + "-" +
                   std::to_string(n);
        if (form < 95)
            return lowerAscii(plainLetters(plan_.pick(words::partKinds).name).substr(0, 3)) +
                   std::to_string(n);
        if (form < 98) return "EBR" + std::to_string(n) + "A";
        return " " + std::to_string(n);
    }

    // The chance is drawn every time, and the list entry is drawn only when it hits. So a value is
    // present perThousand times in a thousand, and NULL otherwise.
    Value pick(Random& rng, std::span<const std::string_view> list, int perThousand) {
        if (!rng.chance(perThousand)) return {};
        return string(rng.pick(list));
    }

    // The same draws in both modes, so that a seed gives the same amounts as
    // Currency or as text; a field left blank is NULL or the empty text.
    Value moneyValue(Random& rng, int64_t cents) {
        // Both draws come before the branch, so the stream advances equally in both modes. 2% of
        // values are blank, and text styles split 60/20/15/5.
        const bool blank = rng.chance(20);
        const int r = static_cast<int>(rng.below(100));
        if (!asText_) return blank ? Value{} : Value{Currency{cents * 100}};
        if (blank) return string();
        return typedMoney(cents, r < 60 ? 0 : r < 80 ? 1 : r < 95 ? 2 : 3);
    }

    // Midnight on the date, or with timeChance per thousand a time from 08:00 to 18:59 whose
    // seconds are nonzero 30% of the time.
    DateTime day(sys_days date, Random& rng, int timeChance) {
        DateTime t = dateOf(date);
        if (rng.chance(timeChance)) {
            t.hour = rng.between(8, 18);
            t.minute = rng.between(0, 59);
            t.second = rng.chance(300) ? rng.between(1, 59) : 0;
        }
        return t;
    }

    // Row 0 has no registration date, row 1 always has a time of day on that date, and row 2 is
    // the sparse client.
    void client(int64_t i, Row& row) {
        Random& rng = rng_[kCliente];
        const auto index = static_cast<std::size_t>(i);
        const bool business = clientBusiness_[index];
        const bool sparse = i == 2;  // a client with every optional column empty
        const words::City& city = rng.chance(700) ? words::cities[home_] : rng.pick(words::cities);
        const string phonePrefix = "(" + std::to_string(city.areaCode) + ") ";
        Value cep;
        // 95% of clients have a CEP, and 5% of those have no hyphen: prefix 13015 with tail 7
        // gives "13015-007" or "13015007".
        if (!sparse && !rng.chance(50)) {
            const int64_t tail = rng.between(0, 999);
            const string prefix = digits(city.cepPrefix + rng.between(0, 89), 5);
            cep = rng.chance(50) ? prefix + digits(tail, 3) : prefix + "-" + digits(tail, 3);
        }
        Value document;
        Value registration;
        if (!sparse) {
            // Businesses carry a CNPJ 90% of the time and people a CPF 70% of the time.
            if (business ? rng.chance(900) : rng.chance(700))
                document = business ? cnpj(rng) : cpf(rng);
            if (business ? rng.chance(600) : rng.chance(500)) {
                // State registration of a business, identity card of a person.
                string text = digits(rng.between(business ? 100 : 10, 999), business ? 3 : 2);
                text += "." + digits(rng.between(0, 999), 3);
                text += "." + digits(rng.between(0, 999), 3);
                text += business ? "." + digits(rng.between(0, 999), 3)
                                 : "-" + std::to_string(rng.below(10));
                registration = text;
            }
        }
        const string& name = clientNames_[index];
        Value email;
        Value site;
        // The user part takes the first and last words of the name without accents, so "José da
        // Silva" gives "jose.silva". A name without a space yields the whole name on both sides.
        if (!sparse && rng.chance(business ? 700 : 450)) {
            const string user = plainLetters(name.substr(0, name.find(' '))) + "." +
                                plainLetters(name.substr(name.rfind(' ') + 1));
            email = user + "@" + string(rng.pick(words::mailDomains));
        }
        if (!sparse && rng.chance(business ? 300 : 10))
            site = "www." + plainLetters(name).substr(0, 24) + ".com.br";
        Value registered;
        // Dates fall within 3650 days of the start of 2003.
        if (i != 0 && !rng.chance(50)) {
            registered =
                day(sysDaysOf(2003, 1, 1) + days{rng.between(0, 3650)}, rng, i == 1 ? 1000 : 300);
        }
        // Landlines read "(AA) 2000-0000" to "(AA) 3999-9999", and mobiles add a leading 9 with
        // 6000 to 9999. The three phone columns are filled 70%, 10% and 75% of the time.
        auto phone = [&](int perThousand, bool mobile) -> Value {
            if (sparse || !rng.chance(perThousand)) return {};
            string number = phonePrefix + (mobile ? "9" + digits(rng.between(6000, 9999), 4)
                                                  : digits(rng.between(2000, 3999), 4));
            return number + "-" + digits(rng.between(0, 9999), 4);
        };
        string street(rng.pick(words::streetKinds));
        street += " " + string(rng.pick(words::streetNames));
        row = {clientCodes_[index],
               name,
               street,
               rng.chance(50) ? string("S/N") : std::to_string(rng.between(1, 3999)),
               sparse ? Value{} : pick(rng, words::complements, 350),
               string(rng.pick(words::districts)),
               cep,
               string(city.name),
               string(city.state),
               phone(700, false),
               phone(100, false),
               phone(750, true),
               document,
               registration,
               email,
               site,
               registered,
               int64_t{i + 1}};
    }

    // Rows 0 to 5 hold the edge cases. Row 0 has no EAN and no quantities, row 1 an empty EAN
    // text, row 2 a dotted NCM, row 3 the final flag set, and rows 4 and 5 the codes "10" and "9".
    void product(int64_t i, Row& row) {
        Random& rng = rng_[kProduto];
        const Product& p = products_[static_cast<std::size_t>(i)];
        Value ean;
        // Empty text for row 1 and for 3% of rows after 5. Otherwise 60% of rows get a valid
        // EAN-13, while row 0 and the rest stay NULL.
        if (i == 1 || (i > 5 && rng.chance(30)))
            ean = string();
        else if (i != 0 && rng.chance(600))
            ean = ean13(rng);
        Value ncm;
        // All three draws happen for every row. "85001234" becomes "8500.12.34" in 2% of rows,
        // "00000000" fills 1%, plain digits 70%, and the rest is NULL.
        const int ncmKind = static_cast<int>(rng.below(1000));
        const string ncmDigits = "85" + digits(rng.between(0, 999999), 6);
        if (i == 2 || ncmKind < 20)
            ncm = ncmDigits.substr(0, 4) + "." + ncmDigits.substr(4, 2) + "." + ncmDigits.substr(6);
        else if (ncmKind < 30)
            ncm = string("00000000");
        else if (ncmKind < 730)
            ncm = ncmDigits;
        const bool noQuantities = i == 0 || rng.chance(80);
        const bool metric = words::units[p.unit] == "M" || words::units[p.unit] == "KG";
        // Metric units keep stock in halves from 0 to 200.0, and other units in whole numbers from
        // 0 to 200.
        const double stock = metric ? rng.between(0, 400) / 2.0 : rng.between(0, 200);
        static constexpr int64_t packs[] = {1, 1, 1, 5, 10, 50, 100};
        Value minimum;
        // The minimum is 90% of the price, present in 70% of rows. A price of 1800 cents gives
        // 1620, stored as Currency 162000.
        if (rng.chance(700)) minimum = Currency{p.price * 9 / 10 * 100};
        Value discount;
        // The discount is zero in 40% of rows, up to a tenth of the price in 10%, and NULL in the
        // rest.
        const int d = static_cast<int>(rng.below(10));
        if (d < 4)
            discount = Currency{0};
        else if (d == 4)
            discount = Currency{
                rng.between(1, static_cast<int>(std::max<int64_t>(1, p.price / 10))) * 100};
        // The last flag is true for row 3 and for 4% of the rest.
        row = {p.code,
               ean,
               ncm,
               p.description,
               rng.chance(300) ? Value{alnum(rng, 3, 4)} : Value{},
               pick(rng, words::storagePlaces, 800),
               noQuantities ? Value{} : wholeQuantity(rng.between(0, 10), asText_),
               noQuantities ? Value{} : quantity(stock, asText_),
               noQuantities ? Value{} : wholeQuantity(rng.pick(packs), asText_),
               string(words::units[p.unit]),
               Currency{p.cost * 100},
               Currency{p.price * 100},
               minimum,
               discount,
               i == 3 || rng.chance(40)};
    }

    // Two or three letters followed by two to five digits.
    static Value model(Random& rng) {
        const int letters = rng.between(2, 3);
        return alnum(rng, letters, rng.between(2, 5));
    }

    // Rows firstForced to firstForced + 4 get each punctuated spelling once, without drawing r.
    // Other rows draw: 2% period, 1% apostrophe, 1% comma, 0.5% backquote, 3% case, 2% missing,
    // 1.5% unknown, and the rest exact. order() passes 2 for both types and brands, so orders 2 to
    // 6 carry the forced spellings.
    Value spelledName(Random& rng, const std::vector<string>& names, int64_t i,
                      int64_t firstForced) {
        const string& name = names[rng.below(names.size())];
        Spelling how = Spelling::Exact;
        const int64_t forced = i - firstForced;
        static constexpr Spelling forcedOrder[] = {Spelling::Period, Spelling::Apostrophe,
                                                   Spelling::Comma, Spelling::Backquote,
                                                   Spelling::Case};
        if (forced >= 0 && forced < 5) {
            how = forcedOrder[forced];
        } else {
            const int r = static_cast<int>(rng.below(1000));
            how = r < 20    ? Spelling::Period
                  : r < 30  ? Spelling::Apostrophe
                  : r < 40  ? Spelling::Comma
                  : r < 45  ? Spelling::Backquote
                  : r < 75  ? Spelling::Case
                  : r < 95  ? Spelling::Missing
                  : r < 110 ? Spelling::Unknown
                            : Spelling::Exact;
        }
        if (how == Spelling::Missing) return {};
        if (how == Spelling::Unknown) return string(rng.chance(500) ? "Diversos" : "Outros");
        return spell(name, how);
    }

    // Fixed rows: row 0 has no client code (half of these are named "Cliente balcão"), 1 an
    // unknown code, 2 to 6 the spellings, 7 no entry date, 8 neither left nor contacted, and 9 the
    // long note. From row 10 on, 2% have no code and 1% an unknown one.
    void order(int64_t i, Row& row) {
        Random& rng = rng_[kOrdem];
        const int64_t orders = count(kOrdem);
        Value clientCode;
        Value clientName;
        if (i == 0 || (i > 9 && rng.chance(20))) {
            if (rng.chance(500)) clientName = string("Cliente balcão");
        } else if (i == 1 || (i > 9 && rng.chance(10))) {
            clientCode = unknownClient_ + rng.between(0, 99);
            clientName = personName(rng);
        } else {
            // 30% of orders go to the first tenth of clients, which makes them repeat customers.
            const auto clients = static_cast<std::uint64_t>(count(kCliente));
            const std::size_t c = rng.chance(300)
                                      ? rng.below(std::max<std::uint64_t>(1, clients / 10))
                                      : rng.below(clients);
            clientCode = clientCodes_[c];
            clientName = clientNames_[c];
        }
        // Orders follow the calendar from 2005 to 2012, a few days apart.
        const sys_days start = sysDaysOf(2005, 1, 1);
        // Orders spread over about 2900 days. With 50,000 orders, order 25,000 lands on day 1450,
        // plus 0 to 2.
        const sys_days entryDay =
            start + days{(i * 2900) / std::max<int64_t>(1, orders) + rng.between(0, 2)};
        const DateTime entry = day(entryDay, rng, 800);
        const bool noEntry = i == 7 || (i > 9 && rng.chance(20));
        // The exit and contact dates are always drawn, but are written only when the flags allow.
        const bool left = i != 8 && rng.chance(650);
        const DateTime exit = day(entryDay + days{rng.between(0, 45)}, rng, 200);
        const bool contacted = i != 8 && rng.chance(450);
        const DateTime contact = day(entryDay + days{rng.between(0, 10)}, rng, 50);
        const bool invoice = rng.chance(300);
        const bool budget = rng.chance(700);
        const bool approved = budget && rng.chance(800);
        const bool repaired = left && rng.chance(900);
        const bool priced = !rng.chance(80);
        // Labour runs from 30.00 to 300.00 in steps of 5.00. Parts are zero in 30% of orders and
        // otherwise run from 1.00 to 500.00.
        const int64_t labour = rng.between(6, 60) * 500;
        const int64_t parts = rng.chance(300) ? 0 : rng.between(100, 50000);
        Value observation;
        if (i == 9) {
            // A note longer than a page: the history of a difficult repair.
            string history;
            // Appends visits until the text reaches 6000 bytes, each one ending in CRLF.
            for (int n = 1; history.size() < 6000; ++n) {
                history += "Visita " + std::to_string(n) + ": " + string(rng.pick(words::notes));
                history += " " + string(rng.pick(words::findings)) + ".\r\n";
            }
            observation = history;
        } else if (rng.chance(350)) {
            string note(rng.pick(words::notes));
            if (rng.chance(200)) note += " " + string(rng.pick(words::notes));
            observation = note;
        }
        Value symptom;
        if (rng.chance(950)) {
            string s(rng.pick(words::symptoms));
            if (rng.chance(100)) s += "; " + string(rng.pick(words::symptoms));
            symptom = s;
        }
        // The three amounts draw blanks and text styles separately, so a total can be blank while
        // its parts are not. The "declined" flag is budget without approval.
        row = {clientCode,
               clientName,
               orderNumbers_[static_cast<std::size_t>(i)],
               rng.chance(120) ? Value{int64_t{rng.between(10000, 999999)}} : Value{},
               spelledName(rng, types_, i, 2),
               spelledName(rng, brands_, i, 2),
               rng.chance(950) ? model(rng) : Value{},
               rng.chance(600) ? Value{alnum(rng, 4, 8)} : Value{},
               rng.chance(50) ? Value{"GAR" + digits(rng.between(0, 99999), 5)} : Value{},
               invoice ? Value{std::to_string(rng.between(100, 99999))} : Value{},
               invoice ? Value{dateOf(entryDay - days{rng.between(10, 700)})} : Value{},
               invoice ? pick(rng, words::shops, 700) : Value{},
               pick(rng, words::conditions, 750),
               pick(rng, words::accessories, 600),
               symptom,
               pick(rng, words::storagePlaces, 700),
               noEntry ? Value{} : Value{entry},
               left ? Value{exit} : Value{},
               rng.chance(30) ? Value{string(rng.pick(brands_)) + " Assistência Técnica"} : Value{},
               left ? Value{string(rng.pick(words::services))} : Value{},
               repaired,
               budget,
               !left && rng.chance(300),
               rng.chance(50),
               approved,
               budget && !approved,
               left,
               priced ? moneyValue(rng, labour + parts) : Value{},
               priced ? moneyValue(rng, labour) : Value{},
               priced ? moneyValue(rng, parts) : Value{},
               rng.chance(80),
               contacted,
               contacted ? Value{contact} : Value{},
               observation,
               pick(rng, words::colours, 600),
               rng.chance(20),
               rng.chance(200) ? Value{string(rng.pick(words::services))} : Value{},
               int64_t{i + 1},
               rng.chance(10),
               repaired && rng.chance(700) ? Value{string(rng.pick(words::findings))} : Value{}};
    }

    // Parts go to orders in sequence: j × orders / parts, plus or minus 1, clamped to the table.
    // With 150,000 parts and 50,000 orders, part 3000 goes near order 1000, so each order gets
    // about three parts.
    void part(int64_t j, Row& row) {
        Random& rng = rng_[kPeca];
        const int64_t orders = count(kOrdem);
        const int64_t parts = count(kPeca);
        const int64_t spread = (j * orders) / std::max<int64_t>(1, parts) + rng.between(-1, 1);
        const int64_t orderIndex = std::clamp<int64_t>(spread, 0, orders - 1);
        const Product& p = products_[rng.below(products_.size())];
        string code;
        string description = p.description;
        bool manual = false;
        // Rows 0 to 5 take fixed cases without drawing r: "0000", "S/COd", "s/cod", empty, a real
        // code with an unmatched description, and "000". After that the split is 8%, 1.5%, 1%,
        // 1.5% and 0.5%, with the rest on product codes.
        const int r = j < 6 ? -1 : static_cast<int>(rng.below(1000));
        if (j == 0 || (r >= 0 && r < 80)) {
            code = "0000";
            description = string(rng.pick(words::manualParts));
            manual = true;
        } else if (j == 1 || (r >= 80 && r < 95)) {
            code = "S/COd";
            if (rng.chance(500)) description = string(rng.pick(words::unmatchedParts));
        } else if (j == 2 || (r >= 95 && r < 105)) {
            code = "s/cod";
        } else if (j == 3 || (r >= 105 && r < 120)) {
            code = "";
        } else if (j == 5 || (r >= 120 && r < 125)) {
            code = "000";
        } else {
            code = p.code;
            if (j == 4 || rng.chance(50)) description = string(rng.pick(words::unmatchedParts));
        }
        // Only "M" counts as metric here, not "KG". Metric amounts run from 0.5 to 4.0 in halves,
        // and other amounts are 1, or 2 to 4 in 20% of rows.
        const bool metric = words::units[p.unit] == "M";
        double amount = 1;
        if (metric)
            amount = rng.between(1, 8) / 2.0;
        else if (rng.chance(200))
            amount = rng.between(2, 4);
        // A manual part costs 0 to 20.00, and its price is up to 20.00 above that.
        const int64_t cost = manual ? rng.between(0, 2000) : p.cost;
        const int64_t price = manual ? cost + rng.between(0, 2000) : p.price;
        const int d = static_cast<int>(rng.below(10));
        // One row in ten takes a tenth off. Price 1800 × 2.5 = 4500, minus 180, gives a total of
        // 4320 cents, with the fraction truncated.
        const int64_t discount = d == 9 ? price / 10 : 0;
        const auto total = static_cast<int64_t>(static_cast<double>(price) * amount) - discount;
        // The discount is NULL when d is 7 or 8. The final flag is never set for manual parts.
        row = {orderNumbers_[static_cast<std::size_t>(orderIndex)],
               code,
               quantity(amount, asText_),
               description,
               moneyValue(rng, cost),
               moneyValue(rng, price),
               moneyValue(rng, total),
               d < 7 || d == 9 ? moneyValue(rng, discount) : Value{},
               rng.chance(700) ? moneyValue(rng, price * 9 / 10) : Value{},
               !manual && rng.chance(700)};
    }

    Counts counts_;
    bool asText_;
    Random plan_;
    std::vector<Random> rng_;
    // Rows handed out so far per table, compared with counts_ in next().
    Counts produced_{};
    std::size_t home_ = 0;
    std::vector<string> types_;
    std::vector<string> brands_;
    std::vector<int64_t> clientCodes_;
    std::vector<bool> clientBusiness_;
    std::vector<string> clientNames_;
    // The lowest code that no client holds.
    int64_t unknownClient_ = 1;
    std::vector<Product> products_;
    std::vector<int64_t> orderNumbers_;
};

}  // namespace

// The constructor does all the planning, so this call costs time in proportion to the client,
// product and order counts.
std::unique_ptr<RowSource> makeRandomSource(const Counts& counts, std::uint64_t seed,
                                            bool moneyAsText) {
    return std::make_unique<RandomSource>(counts, seed, moneyAsText);
}

}  // namespace carrelo::testkit::workshop
