/*
 * Seals a text under a passphrase and opens it again, using libsodium. Argon2id derives a key from
 * the passphrase and a random salt, and a secret box encrypts the text and detects changes to it.
 * The sealed form is a line with the algorithm and its two costs, then salt, nonce and box
 * together in base64; opening takes the costs from that line. The browser build compiles
 * stand-alone stubs for both functions and shares only the passphrase check.
 */
#include "core/app/ExerciseKey.h"

#if !defined(__EMSCRIPTEN__)
#include <sodium.h>
#endif

#include <charconv>
#include <cstdlib>
#include <vector>

#include "core/text/Utf8.h"

namespace talvane {
namespace {

#if !defined(__EMSCRIPTEN__)
// Written at the start of the sealed text and required on opening. It names the algorithm that
// Derive passes to crypto_pwhash, so the two must change together.
constexpr std::string_view kAlgorithm = "argon2id13";
constexpr size_t kLine = 64;
// Limits a file may ask for: beyond them reading would take the machine's memory or minutes.
constexpr unsigned long long kMaxOpsLimit = 16;
// 256 << 20 is 268435456 bytes, or 256 MiB, itself still allowed. Both limits must stay at or
// above the costs SealExerciseKey uses, or its own keys would no longer open.
constexpr size_t kMaxMemLimit = size_t{256} << 20;

// Can be called before every use: sodium_init returns 1 when the library is already set up, and
// only a negative result is a failure.
void RequireSodium() {
    if (sodium_init() < 0)
        std::abort();  // without the library's random source nothing can be sealed
}

// The secret-box key of `passphrase` and `salt`, wiped when it goes.
class DerivedKey {
  public:
    DerivedKey() { sodium_mlock(m_key, sizeof m_key); }
    ~DerivedKey() { sodium_munlock(m_key, sizeof m_key); }  // zeroes it
    // A copied object would hold the key in memory that sodium_mlock was never called for.
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    // The same passphrase, salt and costs give the same key, which is why all but the passphrase
    // are stored. `salt` must hold crypto_pwhash_SALTBYTES bytes. data() holds a key only after
    // this returned true.
    bool Derive(std::string_view passphrase, const unsigned char* salt, unsigned long long opsLimit,
                size_t memLimit) {
        return crypto_pwhash(m_key, sizeof m_key, passphrase.data(), passphrase.size(), salt,
                             opsLimit, memLimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
    }
    const unsigned char* data() const { return m_key; }

  private:
    unsigned char m_key[crypto_secretbox_KEYBYTES];
};

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    // The length libsodium reports includes a terminating zero: 3 bytes give 5, of which 4
    // characters remain after the cut below.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    if (text.empty())
        return std::vector<unsigned char>{};  // libsodium takes no null buffer
    std::vector<unsigned char> bytes(text.size());
    size_t length = 0;
    const char* end = nullptr;
    // Because `end` is passed, libsodium reports characters left over after the base64 through it
    // and not as an error, so both tests are needed.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

#endif

#if !defined(__EMSCRIPTEN__)
template <typename T>
std::optional<T> Number(std::string_view text) {
    // The whole text must be the number: an empty text, a trailing character or a value too large
    // for T gives no result.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

#endif

}  // namespace

// The upper limit counts bytes, the lower one characters shown: "Lösung B" is 9 bytes but 8
// characters, and passes.
std::optional<std::string> PassphraseProblem(std::string_view passphrase) {
    if (passphrase.size() > kMaxPassphraseBytes)
        return "the passphrase is longer than 1024 bytes";
    if (passphrase.find_first_of("\r\n") != std::string_view::npos)
        return std::string("the passphrase holds a line break");
    if (VisibleLength(passphrase) < kMinPassphraseLength)
        return std::string("the passphrase needs at least 8 characters");
    return std::nullopt;
}

#if defined(__EMSCRIPTEN__)
// The browser edition has no libsodium: it neither makes nor opens a teacher's key (its
// command-line tool refuses a passphrase before it comes here), and it never writes an
// exercise file without the key it was asked for.
std::string SealExerciseKey(std::string_view, std::string_view) {
    std::abort();
}

OpenedKey OpenExerciseKey(std::string_view, std::string_view) {
    return OpenedKey{std::nullopt, "the browser edition cannot open a teacher's key"};
}
#else
std::string SealExerciseKey(std::string_view content, std::string_view passphrase) {
    RequireSodium();
    // The costs are written into the text, so keys sealed with other values still open as long as
    // they lie within the limits.
    const unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // One buffer holds salt, nonce, authentication tag and encrypted content in this order. With
    // libsodium's 16, 24 and 16 bytes, a content of 100 bytes makes 156, which is 208 characters
    // of base64 on 4 lines.
    std::vector<unsigned char> sealed(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES +
                                      crypto_secretbox_MACBYTES + content.size());
    unsigned char* salt = sealed.data();
    unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    // Salt and nonce are new on each call, so sealing the same content twice gives different
    // texts.
    randombytes_buf(salt, crypto_pwhash_SALTBYTES);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    DerivedKey key;
    if (!key.Derive(passphrase, salt, ops, mem))
        std::abort();  // out of memory for the password hash
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                          nonce, key.data());
    std::string text =
        std::string(kAlgorithm) + " " + std::to_string(ops) + " " + std::to_string(mem) + "\n";
    const std::string coded = ToBase64(sealed);
    for (size_t i = 0; i < coded.size(); i += kLine)
        text += coded.substr(i, kLine) + "\n";
    return text;
}

OpenedKey OpenExerciseKey(std::string_view sealed, std::string_view passphrase) {
    RequireSodium();
    const auto failed = [](std::string problem) {
        return OpenedKey{std::nullopt, std::move(problem)};
    };
    const size_t firstEnd = sealed.find('\n');
    const std::string_view first = sealed.substr(0, firstEnd);
    const size_t blank1 = first.find(' ');
    // Passes a missing first blank on as it is; npos + 1 would wrap to 0 and search from the
    // start.
    const size_t blank2 = blank1 == std::string_view::npos ? blank1 : first.find(' ', blank1 + 1);
    if (blank2 == std::string_view::npos || first.substr(0, blank1) != kAlgorithm)
        return failed("its teacher's key is damaged");
    const auto ops = Number<unsigned long long>(first.substr(blank1 + 1, blank2 - blank1 - 1));
    const auto mem = Number<size_t>(first.substr(blank2 + 1));
    // Tested before Derive, because these numbers come from the file and decide how much time and
    // memory it takes. Below its minimum crypto_pwhash fails, which would be reported as a lack of
    // memory.
    if (!ops || !mem || *ops < crypto_pwhash_OPSLIMIT_MIN || *ops > kMaxOpsLimit ||
        *mem < crypto_pwhash_MEMLIMIT_MIN || *mem > kMaxMemLimit) {
        return failed("its teacher's key is damaged");
    }
    std::string coded;
    // `at` stands on the line feed before the next line. Without any line feed the loop does not
    // run, and the empty result fails the size test below.
    for (size_t at = firstEnd; at != std::string_view::npos && at + 1 < sealed.size();) {
        const size_t end = sealed.find('\n', at + 1);
        std::string_view line =
            sealed.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        coded += line;
        at = end;
    }
    const std::optional<std::vector<unsigned char>> bytes = FromBase64(coded);
    const size_t overhead =
        crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Makes sure the subtractions below cannot wrap. A length of exactly `overhead` is a sealed
    // empty content.
    if (!bytes || bytes->size() < overhead)
        return failed("its teacher's key is damaged");
    const unsigned char* salt = bytes->data();
    const unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    const size_t boxSize = bytes->size() - crypto_pwhash_SALTBYTES - crypto_secretbox_NONCEBYTES;
    DerivedKey key;
    if (!key.Derive(passphrase, salt, *ops, *mem))
        return failed("its teacher's key asks for more memory than there is");
    std::string content(boxSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked before anything is decrypted. A wrong passphrase and a changed box fail
    // alike, so one message covers both.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(content.data()), box, boxSize,
                                   nonce, key.data()) != 0) {
        return failed("the passphrase does not open the teacher's key");
    }
    return OpenedKey{std::move(content), {}};
}

#endif

}  // namespace talvane
