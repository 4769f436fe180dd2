#include "tests/support/target_database.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <ibase.h>

#include "db/firebird_api.h"
#include "platform/settings.h"
#include "platform/utf8_path.h"
#include "tests/support/environment_skip.h"
#include "tools/create_database.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace carrelo::test {

namespace fs = std::filesystem;

namespace {

std::string fingerprint(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// The Firebird 2.5 server as the suite's server.
const Fb25Server& theFb25Server() {
    static const std::optional<Fb25Server> server = fb25Server();
    if (!server) throw std::runtime_error("CARRELO_TEST_TARGET=fb25 but CARRELO_FB25_PORT or CARRELO_FB25_DIR is not set");
    return *server;
}

#ifdef _WIN32
// The host folder that a Windows program's Z:\ is: empty for / (wine64),
// the root of the 32-bit Wine, which sees nothing outside it.
std::string wineRoot() {
    const char* root = std::getenv("CARRELO_WINE_ROOT");
    std::string folder = root ? root : "";
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}
#endif

// The folder the test databases of the 2.5 server go in, as the server
// reads it: its own folder, inside the 32-bit Wine's root under that Wine.
std::string fb25DatabaseFolder() {
#ifdef _WIN32
    return wineRoot() + theFb25Server().folder;
#else
    return theFb25Server().folder;
#endif
}

// A database made by the creation tool once per build, schema and character
// set (and once per 2.5 server folder, through that server). Every
// TemporaryTargetDatabase is a copy of it: making one costs seconds of disk
// syncs, copying it milliseconds.
fs::path templateFor(const std::string& characterSet) {
    std::string description = std::to_string(kTargetPageSize) + " " + characterSet;
    for (const auto& statement : targetSchemaStatements()) description += "\n" + statement;
    const char* build = std::getenv("CARRELO_BINARY_DIR");
    // As the server reads it (the embedded engine is this program).
    const std::string folder = againstFb25()       ? fb25DatabaseFolder() + "/test-templates"
                               : build && *build ? std::string(build) + "/test-templates"
                                                 : std::string("/tmp/carrelo-test-templates");
    fs::create_directories(onThisSide(folder));
    const std::string kind = againstFb25() ? "fb25-" : "";
    fs::path file = onThisSide(folder + "/target-" + kind + characterSet + "-" + fingerprint(description) + ".fdb");
    if (fs::exists(file)) return file;
    // Made under a name of its own, then renamed: a test running at the same
    // time never copies half a file.
    const std::string building = folder + "/building-" + std::to_string(std::random_device{}()) + ".fdb";
    CreateDatabaseOptions create;
    create.target.host.clear();
    if (againstFb25()) {
        create.target.host = "localhost";
        create.target.port = theFb25Server().port;
    }
    create.target.database = building;
    create.target.password = targetPassword();
    create.characterSet = characterSet;
    try {
        createTargetDatabase(create);
        // The 2.5 server makes it with forced writes; every copy goes without
        // (the engine tests do the same to each embedded copy).
        if (againstFb25()) {
            TargetParameters made;
            made.host = "localhost";
            made.port = theFb25Server().port;
            made.database = building;
            made.password = targetPassword();
            administer(made, {isc_dpb_force_write, 1, 0});
        }
        fs::rename(onThisSide(building), file);
    } catch (...) {
        std::error_code ignored;
        fs::remove(onThisSide(building), ignored);
        throw;
    }
    return file;
}

// Every test of a program run against the 2.5 server skips, with one line,
// when that server is not named (fails, in CI with ../shared beside the clone).
// The line is the one the registration of those runs takes for a skip
// (tests/CMakeLists.txt).
class Fb25Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (againstFb25() && !fb25Server())
            CARRELO_SKIP_WITHOUT(BesideTheClone)
                << "these tests run against the Firebird 2.5 server, and CARRELO_FB25_PORT and "
                   "CARRELO_FB25_DIR do not name one (scripts/test starts it from ../shared/firebird25)";
    }
};
[[maybe_unused]] const ::testing::Environment* const fb25Environment =
    ::testing::AddGlobalTestEnvironment(new Fb25Environment);

}  // namespace

std::optional<Fb25Server> fb25Server() {
    const char* port = std::getenv("CARRELO_FB25_PORT");
    const char* folder = std::getenv("CARRELO_FB25_DIR");
    if (!port || !*port || !folder || !*folder) return std::nullopt;
    Fb25Server server;
    try {
        server.port = std::stoi(port);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    server.folder = folder;
    return server;
}

bool againstFb25() {
    const char* target = std::getenv("CARRELO_TEST_TARGET");
    return target && std::string(target) == "fb25";
}

std::string serverHost() {
    return againstFb25() ? "localhost/" + std::to_string(theFb25Server().port) : "localhost";
}

std::string targetHost() {
    return againstFb25() ? serverHost() : std::string();
}

#ifndef _WIN32
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int gfix(const std::string& path, const std::string& switches) {
    std::string command = "gfix -user SYSDBA";
    if (againstFb25()) {
        command += " -fetch_password stdin " + switches + " " +
                   shellQuoted("localhost/" + std::to_string(theFb25Server().port) + ":" + path);
    } else {
        command += " " + switches + " " + shellQuoted(path);
    }
    command += " >/dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return -1;
    if (againstFb25()) {
        const std::string password = targetPassword();
        std::fwrite(password.data(), 1, password.size(), pipe);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

std::string targetPassword() {
    return Settings::load().defaultTargetPassword;
}

void administer(const TargetParameters& target, const std::vector<char>& items) {
    auto& api = FirebirdApi::forNames(defaultClientLibraryNames());
    std::vector<char> dpb{isc_dpb_version1};
    for (const auto& [code, value] : {std::pair{isc_dpb_user_name, target.user},
                                      std::pair{isc_dpb_password, target.password}}) {
        dpb.push_back(static_cast<char>(code));
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    }
    dpb.insert(dpb.end(), items.begin(), items.end());
    const std::string where = attachmentString(target);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    FIREBIRD(api, isc_attach_database, status, 0, where.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    api.check(status, "administer " + where);
    // What was asked is done once attached; a database shut down may refuse the detach.
    FIREBIRD(api, isc_detach_database, status, &db);
}

#ifndef _WIN32

fs::path onThisSide(const std::string& serverPath) {
    return serverPath;
}

std::string makeTemporaryFolder(bool forServer) {
    // The 2.5 server runs as the tests' user, in a folder of its own.
    const std::string parent = againstFb25() ? theFb25Server().folder : std::string("/tmp");
    std::string pattern = parent + "/carrelo-target-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed in " + parent + ": " + std::strerror(errno));
    }
    std::string folder = pattern;
    chmod(folder.c_str(), 0755);
    if (forServer) handToFirebirdUser(folder);
    return folder;
}

void handToFirebirdUser(const std::string& path) {
    // The 2.5 server runs as the tests' user: nothing to hand over.
    if (againstFb25()) return;
    const passwd* user = getpwnam("firebird");
    if (!user) throw std::runtime_error("There is no firebird user on this machine");
    if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("Could not give " + path +
                                 " to the firebird user: " + std::strerror(errno));
    }
    if (fs::is_directory(path)) chmod(path.c_str(), 0770);
}

bool serverAnswers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        if (poll(&waiting, 1, 1000) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            ok = error == 0;
        }
    }
    close(fd);
    return ok;
}

#else

fs::path onThisSide(const std::string& serverPath) {
    const std::string root = wineRoot();
    std::string inside = serverPath;
    if (!root.empty() && inside.compare(0, root.size(), root) == 0 &&
        (inside.size() == root.size() || inside[root.size()] == '/'))
        inside.erase(0, root.size());
    return pathFromUtf8("Z:" + inside).make_preferred();
}

std::string makeTemporaryFolder(bool) {
    // The server reads no folder of Windows' own: every database is made in its folder.
    if (!againstFb25()) throw std::runtime_error("The Windows tests reach their databases through the 2.5 server only");
    std::mt19937 random{std::random_device{}()};
    for (;;) {
        const std::string folder = fb25DatabaseFolder() + "/carrelo-target-" + std::to_string(random());
        if (fs::create_directories(onThisSide(folder))) return folder;
    }
}

void handToFirebirdUser(const std::string&) {}

bool serverAnswers(int port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    bool ok = false;
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket != INVALID_SOCKET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On the loopback a refusal comes at once: no wait of our own.
        ok = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        closesocket(socket);
    }
    WSACleanup();
    return ok;
}

#endif

::testing::AssertionResult localServerAnswers() {
    if (againstFb25()) {
        const int port = theFb25Server().port;
        if (serverAnswers(port)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "No Firebird 2.5 server answers on 127.0.0.1:" << port
                                             << ". Start it with scripts/firebird25-server; scripts/test does so.";
    }
    if (serverAnswers(3050)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "No Firebird server answers on 127.0.0.1:3050. Start it with scripts/firebird-server "
              "(as root); scripts/test does so before the tests.";
}

TemporaryTargetDatabase::TemporaryTargetDatabase() : TemporaryTargetDatabase(Options{}) {}

TemporaryTargetDatabase::TemporaryTargetDatabase(Options options)
    : folder_(makeTemporaryFolder(options.forServer)), path_(folder_ + "/" + options.fileName) {
    try {
        for (fs::path sub = pathFromUtf8(options.fileName).parent_path(); !sub.empty(); sub = sub.parent_path()) {
            const std::string made = folder_ + "/" + utf8FromPath(sub);
            fs::create_directories(onThisSide(made));
            if (options.forServer) handToFirebirdUser(made);
        }
        fs::copy_file(templateFor(options.characterSet), onThisSide(path_));
        if (options.forServer) handToFirebirdUser(path_);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(onThisSide(folder_), ignored);
        throw;
    }
}

TemporaryTargetDatabase::~TemporaryTargetDatabase() {
    std::error_code ignored;
    fs::remove_all(onThisSide(folder_), ignored);
}

TargetParameters TemporaryTargetDatabase::embedded() const {
    TargetParameters p;
    p.host.clear();
    p.database = path_;
    p.password = targetPassword();
    return p;
}

TargetParameters TemporaryTargetDatabase::throughServer() const {
    TargetParameters p;
    p.host = "localhost";
    p.port = againstFb25() ? theFb25Server().port : 0;
    p.database = path_;
    p.password = targetPassword();
    return p;
}

TargetParameters TemporaryTargetDatabase::target() const {
    return againstFb25() ? throughServer() : embedded();
}

}  // namespace carrelo::test
