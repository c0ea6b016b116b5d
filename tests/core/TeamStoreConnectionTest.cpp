// What a team store's connection shows of itself, and how an unreachable
// server is reported, without a server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/Exceptions.h"
#include "foundation/TeamStore.h"

using namespace velta;

namespace {

TEST(TeamStoreConnectionTest, APasswordIsNeverShown) {
    const struct {
        const char* Given;
        const char* Shown;
    } cases[] = {
        {"postgresql://alice:s3cret@db.example.org:5433/velta?sslmode=verify-full",
         "postgresql://alice:***@db.example.org:5433/velta?sslmode=verify-full"},
        {"postgres://alice:p%40ss@db/velta", "postgres://alice:***@db/velta"},
        {"postgresql://alice@db/velta?password=s3cret&sslmode=require",
         "postgresql://alice@db/velta?password=***&sslmode=require"},
        {"host=db user=alice password='it\\'s secret' dbname=velta", "host=db user=alice password=*** dbname=velta"},
        {"host=db password=s3cret", "host=db password=***"},
        // Nothing to hide: shown as given.
        {"postgresql://alice@db/velta", "postgresql://alice@db/velta"},
        {"service=team", "service=team"},
    };
    for (const auto& c : cases) EXPECT_EQ(TTeamStore::MaskPassword(c.Given), c.Shown) << c.Given;
}

TEST(TeamStoreConnectionTest, AnUnparsableConnectionIsRefusedWithoutItsPassword) {
    try {
        TTeamStore store("host=db password=s3cret nosuchkey=1");
        FAIL() << "accepted";
    } catch (const Exception& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("nosuchkey"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
}

TEST(TeamStoreConnectionTest, AMissingOrWrongClientLibraryIsNamed) {
    const struct {
        const char* Library;
        const char* Named;  // what the message must name besides the library
    } cases[] = {
        {"libvelta-no-such-client.so.5", "could not be loaded"},
        // A library that loads but is not libpq.
        {"libz.so.1", "lacks the function PQ"},
    };
    for (const auto& c : cases) {
        try {
            TTeamStore::CheckClientLibrary(c.Library);
            ADD_FAILURE() << c.Library << " accepted";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.Library), std::string::npos) << message;
            EXPECT_NE(message.find(c.Named), std::string::npos) << message;
        }
    }
    EXPECT_NO_THROW(TTeamStore::CheckClientLibrary("libpq.so.5"));
}

// A port nobody listens on: bound, never listened, closed.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

TEST(TeamStoreConnectionTest, AnUnreachableServerIsNamedWithoutThePassword) {
    const std::string port = std::to_string(ClosedPort());
    TTeamStore store("postgresql://alice:s3cret@127.0.0.1:" + port + "/velta?connect_timeout=2");
    try {
        store.Connect();
        FAIL() << "connected";
    } catch (const Exception& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("The team store postgresql://alice:***@127.0.0.1:" + port + "/velta", 0), 0u) << message;
        EXPECT_NE(message.find("cannot be reached"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    }
}

}  // namespace
