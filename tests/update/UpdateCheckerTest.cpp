/*
 * Drives the update check and its HTTP client against the local server, and tests the address,
 * percentage and pace rules on their own. UpdateChecker fetches the version file through an
 * HttpClient and reports by signals; CheckRecord turns these into a list of texts, which Check
 * returns once a final outcome is in. Client and server share one thread, so a test has to wait
 * with events running, by QTest::qWaitFor or QSignalSpy::wait. The later tests call
 * HttpClient::Get directly with TransferLimits and look at the result, the bytes handed on and the
 * connection.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "TestHttpServer.h"
#include "update/BuildTarget.h"
#include "update/HttpClient.h"
#include "update/UpdateChecker.h"
#include "update/UpdateServer.h"
#include "update/UpdateTexts.h"

namespace kesta {
namespace {

using testing::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;

// Everything the check reported, in order, as one text per signal.
struct CheckRecord {
  QStringList events;

  // The lambdas hold this and have no context object, so the record must stay in place while
  // signals can arrive. The begin text carries the announced length, or -1 if the server gave
  // none.
  explicit CheckRecord(HttpClient& http, UpdateChecker& checker) {
    QObject::connect(&http, &HttpClient::WorkBegin, [this](qint64 n) { events << QStringLiteral("begin %1").arg(n); });
    QObject::connect(&http, &HttpClient::WorkEnd, [this] { events << QStringLiteral("end"); });
    QObject::connect(&checker, &UpdateChecker::CheckFailed, [this](const QString&) { events << "failed"; });
    QObject::connect(&checker, &UpdateChecker::InvalidUpdateFile, [this] { events << "invalid"; });
    QObject::connect(&checker, &UpdateChecker::ReleaseNotesRead,
                     [this](const QStringList& notes) { events << "notes " + notes.join('|'); });
    QObject::connect(&checker, &UpdateChecker::UpToDate, [this](const QString& v) { events << "up to date " + v; });
    QObject::connect(&checker, &UpdateChecker::UpdateAvailable,
                     [this](const QString& v, const QString& f) { events << "available " + v + " " + f; });
  }
  // The begin, end and notes texts are stages on the way, not outcomes: notes may still be
  // followed by invalid, as when a version part holds a letter.
  bool Done() const {
    return !events.isEmpty() && (events.last() == "failed" || events.last() == "invalid" ||
                                 events.last().startsWith("up to date") || events.last().startsWith("available"));
  }
};

QStringList Check(const QString& base, int stall_ms = 2000) {
  HttpClient http;
  http.SetStallTimeout(stall_ms);
  UpdateChecker checker(http);
  CheckRecord record(http, checker);
  checker.CheckForUpdates(QUrl(base), QStringLiteral("1.0.0.9"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return record.Done(); }, 10000)) << record.events.join(", ").toStdString();
  return record.events;
}

const QString kPath = QStringLiteral("/kesta/updates/lastversion.txt");

struct CheckCase {
  const char* name;
  TestHttpServer::Answer answer;
  QStringList events;
};

// googletest finds this through the namespace when it prints a parameter; without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class UpdateCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UpdateCheckTest, ReportsOutcome) {
  TestHttpServer server;
  server.Set(kPath, GetParam().answer);
  EXPECT_EQ(Check(server.BaseUrl(), 300), GetParam().events);
}

QByteArray Notes(const char* version) {
  return "VERSION=" + QByteArray(version) + "\r\nTEXT=RELEASENOTES\r\nOne.\r\nTwo.\r\nENDTEXT\r\n";
}

// "begin" comes once acceptable headers are in, so error statuses, endless headers and an
// announced length over the limit give "failed" alone, while an unannounced excess fails after
// "begin -1". Release parts compare as numbers, 10 above 9. Of two VERSION lines the last counts,
// hence 1.0.0.7. An "available" text that ends in a blank has an empty file name, as no FILE line
// was sent. The lambda turns the names into test names, so they must be unique and free of blanks
// and dashes.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckTest,
    ::testing::Values(
        CheckCase{"UpToDate", {200, Notes("1.0.0.9")}, {"begin 57", "end", "notes One.|Two.", "up to date 1.0.0.9"}},
        CheckCase{"Newer", {200, Notes("1.0.1.0")}, {"begin 57", "end", "notes One.|Two.", "available 1.0.1.0 "}},
        CheckCase{"TenthBuildIsNewer",
                  {200, "VERSION=1.0.0.10\nFILE=k.exe\nTEXT=RELEASENOTES\nENDTEXT\n"},
                  {"begin 54", "end", "notes ", "available 1.0.0.10 k.exe"}},
        CheckCase{"Chunked", {200, Notes("1.0.1.0"), Behaviour::Chunked},
                  {"begin -1", "end", "notes One.|Two.", "available 1.0.1.0 "}},
        // A signed pre-release of the running version is older than it, and never offered to a release.
        CheckCase{"PreReleaseOfTheRunningVersion", {200, Notes("1.0.0.9-beta")},
                  {"begin 62", "end", "notes One.|Two.", "up to date 1.0.0.9-beta"}},
        CheckCase{"NextPreRelease", {200, Notes("1.0.1.0-beta")},
                  {"begin 62", "end", "notes One.|Two.", "up to date 1.0.1.0-beta"}},
        CheckCase{"FileOutsideTheBase", {200, "VERSION=1.0.1.0\nFILE=../../x\nTEXT=x\n"}, {"begin 36", "end", "invalid"}},
        // Parts with letters are no version: as text, 1.0.0.10a would be below 1.0.0.9.
        CheckCase{"VersionPartWithLetter", {200, Notes("1.0.0.10a")}, {"begin 59", "end", "notes One.|Two.", "invalid"}},
        CheckCase{"EndlessHeaders", {200, {}, Behaviour::EndlessHeaders}, {"failed"}},
        CheckCase{"OnlyVersionLine", {200, "VERSION=1.0.1.0\n"}, {"begin 16", "end", "invalid"}},
        CheckCase{"NoLengthAnnounced",
                  {200, "VERSION=1.0.0.8\nVERSION=1.0.0.7\n", Behaviour::NoLength},
                  {"begin -1", "end", "up to date 1.0.0.7"}},
        CheckCase{"NotFoundPage", {404, "<html><body>Not Found</body></html>"}, {"failed"}},
        CheckCase{"ServerError", {500, Notes("9.0")}, {"failed"}},
        CheckCase{"NeverAnswers", {200, Notes("9.0"), Behaviour::Silent}, {"failed"}},
        CheckCase{"CutShort", {200, Notes("9.0"), Behaviour::CutShort}, {"begin 53", "end", "failed"}},
        CheckCase{"OverLimitAnnounced", {200, QByteArray(64 * 1024 + 1, 'x')}, {"failed"}},
        CheckCase{"OverLimitUnannounced",
                  {200, QByteArray(64 * 1024 + 1, 'x'), Behaviour::NoLength},
                  {"begin -1", "end", "failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Following the redirect would find version 9.0 and end in "available". The single recorded
// request shows that the second address was not even asked.
TEST(UpdateCheck, RedirectIsNotFollowed) {
  TestHttpServer server;
  server.Set(kPath, {302, "", Behaviour::Normal, {{"Location", "/kesta/updates/moved.txt"}}});
  server.Set("/kesta/updates/moved.txt", Notes("9.0"));
  EXPECT_EQ(Check(server.BaseUrl()), QStringList{"failed"});
  EXPECT_EQ(server.Requests().size(), 1);
}

TEST(UpdateCheck, ConnectionRefusedFails) {
  const QString base = QStringLiteral("http://127.0.0.1:%1/kesta/updates/").arg(testing::ClosedPort());
  EXPECT_EQ(Check(base), QStringList{"failed"});
}

// The local file has the form of two VERSION lines, which the table above accepts, and names a
// newer version, so the failure has to come from the file address.
TEST(UpdateCheck, OnlyWebAddressesAreFetched) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath("kesta/updates")));
  QFile file(dir.filePath("kesta/updates/lastversion.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("VERSION=9.0\nVERSION=9.1\n");
  file.close();
  EXPECT_EQ(Check(QUrl::fromLocalFile(dir.filePath("kesta/updates/")).toString()), QStringList{"failed"});
}

// Keeps one client for both checks, so that the cookie from the first answer can go along with the
// second request; Check would make a new client each time.
TEST(UpdateCheck, SendsUpdaterHeadersAndKeepsCookies) {
  TestHttpServer server;
  server.Set(kPath, {200, Notes("1.0.0.9"), Behaviour::Normal, {{"Set-Cookie", "visit=1; Path=/"}}});
  HttpClient http;
  UpdateChecker checker(http);
  QSignalSpy done(&checker, &UpdateChecker::UpToDate);
  checker.CheckForUpdates(QUrl(server.BaseUrl()), QStringLiteral("1.0.0.9"));
  ASSERT_TRUE(done.wait(10000));
  checker.CheckForUpdates(QUrl(server.BaseUrl()), QStringLiteral("1.0.0.9"));
  ASSERT_TRUE(done.wait(10000));
  ASSERT_EQ(server.Requests().size(), 2);
  const auto& first = server.Requests()[0];
  EXPECT_EQ(first.path, kPath);
  EXPECT_EQ(first.headers.value("user-agent"), "Mozilla/3.0 (compatible; Kesta Updater)");
  EXPECT_EQ(first.headers.value("accept"), "text/html, */*");
  EXPECT_FALSE(first.headers.contains("cookie"));
  EXPECT_EQ(server.Requests()[1].headers.value("cookie"), "visit=1");
}

TEST(UpdateCheck, ButtonCaptionNamesVersion) {
  EXPECT_EQ(kUpdateToFormat.arg(QStringLiteral("1.0.1.0")), QStringLiteral("Update to v1.0.1.0"));
}

TEST(TransferPercent, RoundsHalvesToEvenAndKnowsBusy) {
  // 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes up to 38. More bytes than
  // announced stay at 100, and an announced length of 0 or less gives -1, as there is nothing to
  // measure against.
  const struct {
    qint64 bytes, announced;
    int percent;
  } cases[] = {{0, 200, 0}, {50, 200, 25}, {1, 8, 12}, {3, 8, 38}, {200, 200, 100}, {300, 200, 100}, {5, 0, -1}, {5, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(TransferPercent(c.bytes, c.announced), c.percent) << c.bytes << "/" << c.announced;
  }
}

TEST(UpdateServer, AddressesBelowTheBase) {
  // The value has no slash at the end, and the base must gain one: by the rules for relative
  // addresses, a file name would otherwise replace the folder "updates".
  qputenv("KESTA_UPDATE_URL", "http://127.0.0.1:8000/staging/kesta/updates");
  const QUrl base = UpdateBaseUrl();
  // Unset at once, as the environment is shared with the tests that run later in this process.
  qunsetenv("KESTA_UPDATE_URL");
  EXPECT_EQ(base.toString(), "http://127.0.0.1:8000/staging/kesta/updates/");
  EXPECT_EQ(VersionFileUrl(base).toString(), "http://127.0.0.1:8000/staging/kesta/updates/lastversion.txt");
  // A bare '#' would start the fragment and cut the name short; '/' and '?' in the next check
  // would likewise begin a folder and a query.
  EXPECT_EQ(UpdateFileUrl(base, "new build #2 100%.exe").toString(QUrl::FullyEncoded),
            "http://127.0.0.1:8000/staging/kesta/updates/new%20build%20%232%20100%25.exe");
  EXPECT_EQ(UpdateFileUrl(base, "a/b?c").toString(QUrl::FullyEncoded),
            "http://127.0.0.1:8000/staging/kesta/updates/a%2Fb%3Fc");
}

// The default build's address is a reserved placeholder: no server is asked
// unless the run names a real one.
TEST(UpdateServer, PlaceholderAddressMeansNoServer) {
  EXPECT_TRUE(UpdateBaseUrl().isEmpty());
  qputenv("KESTA_UPDATE_URL", "https://staging.orlanfield.example/kesta/updates/");
  EXPECT_TRUE(UpdateBaseUrl().isEmpty());
  qputenv("KESTA_UPDATE_URL", "https://updates.orlanfield.example./kesta/updates/");
  EXPECT_TRUE(UpdateBaseUrl().isEmpty());
  qputenv("KESTA_UPDATE_URL", "http://127.0.0.1:8000/kesta/updates/");
  EXPECT_EQ(UpdateBaseUrl().host(), "127.0.0.1");
  qunsetenv("KESTA_UPDATE_URL");
  // The last label of the host decides, whatever its case and with or without the closing dot. So
  // "updates.example.com" is no placeholder, and neither is "notexample", because the label must
  // match as a whole.
  for (const char* address : {"https://updates.orlanfield.example/x/", "https://updates.orlanfield.example./x/",
                              "http://EXAMPLE/", "http://EXAMPLE./", "http://a.Example/", "http://a.b.eXample.:8080/"}) {
    EXPECT_TRUE(IsPlaceholderAddress(QUrl(address))) << address;
  }
  for (const char* address : {"https://example.org/", "https://updates.example.com/", "https://example.org./",
                              "https://notexample/", "http://127.0.0.1/"}) {
    EXPECT_FALSE(IsPlaceholderAddress(QUrl(address))) << address;
  }
}

TEST(UpdateServer, DownloadPrefersThisSystemsFile) {
  const QString own = QString::fromUtf8(kDefaultProgramName);
  const VersionFileDownload plain{"kesta-1.0.1.0.exe", 10, QString(128, QLatin1Char('a'))};
  const VersionFileDownload target{"kesta-linux", 20, QString(128, QLatin1Char('b'))};
  // A target entry with a file name is taken whole, with its size and digest. Otherwise the plain
  // entry is used, and if that has no name either, the default program name fills in and the plain
  // size stays. A size of -1 means that none was stated.
  const struct {
    VersionFileDownload plain, target, chosen;
  } cases[] = {{{}, {}, {own, -1, {}}},
               {plain, {}, plain},
               {plain, target, target},
               // A size stated for this system without its FILE line belongs to no file.
               {plain, {{}, 20, {}}, plain},
               {{{}, 10, {}}, {}, {own, 10, {}}}};
  for (const auto& c : cases) {
    VersionFileFields fields;
    fields.Download = c.plain;
    fields.TargetDownload = c.target;
    const VersionFileDownload chosen = DownloadFor(fields);
    EXPECT_EQ(chosen.FileName, c.chosen.FileName);
    EXPECT_EQ(chosen.Size, c.chosen.Size) << chosen.FileName.toStdString();
    EXPECT_EQ(chosen.Sha512Hex, c.chosen.Sha512Hex) << chosen.FileName.toStdString();
  }
}

// A deadline ends a transfer at a time; a pace wants enough bytes in every
// window, so a fast start buys no slow end.
TEST(TransferPace, DeadlineAndSlidingWindow) {
  const TransferLimits deadline{4096, 60000};
  // The last two numbers ask for 1000 bytes in every window of 10000 ms. The 0 before them means
  // no deadline, which is why the steady case may run to 60000 ms.
  const TransferLimits pace{1 << 30, 0, 1000, 10000};
  using Points = std::vector<std::pair<qint64, qint64>>;  // (ms, bytes so far), told in order
  // In the burst case the first window holds 10 MiB, but from 10000 to 20000 ms a single byte is
  // added, far below 1000. In the steady case the last step adds 4000 bytes in 40 seconds, which
  // is again just 1000 per window.
  const struct {
    const char* name;
    const TransferLimits* limits;
    Points points;
    bool overdue;  // at the last point
  } cases[] = {
      {"before the deadline", &deadline, {{59999, 0}}, false},
      {"at the deadline", &deadline, {{60000, 4096}}, true},
      {"first window not over", &pace, {{5000, 0}, {9999, 0}}, false},
      {"first window short", &pace, {{5000, 500}, {10000, 999}}, true},
      {"first window enough", &pace, {{5000, 500}, {10000, 1000}}, false},
      {"steady pace", &pace, {{5000, 500}, {10000, 1000}, {15000, 1500}, {20000, 2000}, {60000, 6000}}, false},
      // 10 MiB at once, then a byte now and then: the average stays high, the window does not.
      {"burst, then a trickle", &pace, {{1000, 10 << 20}, {10000, (10 << 20) + 1}, {20000, (10 << 20) + 2}}, true},
      {"pause shorter than a window", &pace, {{1000, 5000}, {9000, 5000}, {11000, 6000}}, false},
  };
  for (const auto& c : cases) {
    TransferPace watch(*c.limits);
    bool overdue = false;
    for (const auto& [ms, bytes] : c.points) {
      // The watch remembers earlier points, so they go in by rising time, and the answer to the
      // last one is compared.
      overdue = watch.Overdue(ms, bytes);
    }
    EXPECT_EQ(overdue, c.overdue) << c.name;
  }
}

// A body of a known size: the sink never gets a byte beyond it, however the
// server frames the body, and another announced length is refused at once.
TEST(HttpClientLimits, ExpectedSizeBoundsTheBody) {
  TestHttpServer server;
  const QByteArray body(300 * 1024, 'x');
  const qint64 expected = 100 * 1024;
  const struct {
    Behaviour behaviour;
    qint64 expected;
    bool ok;
    const char* error;
  } cases[] = {{Behaviour::NoLength, expected, false, "longer than the file's 102400 bytes"},
               // The server's 7-byte chunks may be refused first, before a byte is handed on.
               {Behaviour::Chunked, expected, false, "The body"},
               {Behaviour::Normal, expected, false, "announces 307200 bytes, but the file has 102400"},
               {Behaviour::Normal, body.size(), true, ""},
               {Behaviour::NoLength, body.size(), true, ""}};
  for (const auto& c : cases) {
    server.Set(kPath, {200, body, c.behaviour});
    HttpClient http;
    qint64 taken = 0;
    std::optional<HttpResult> result;
    QObject context;
    // The general cap of 1048576 bytes lies above the body's 307200, so it is expected_bytes that
    // refuses the longer bodies.
    TransferLimits limits{1 << 20, 60000};
    limits.expected_bytes = c.expected;
    http.Get(VersionFileUrl(QUrl(server.BaseUrl())), limits, &context, [&](const HttpResult& r) { result = r; },
             [&](const QByteArray& piece) {
               taken += piece.size();
               return true;
             });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(result->ok, c.ok) << int(c.behaviour) << ": " << result->error.toStdString();
    // Cases that should succeed give an empty text, which contains() finds in any string.
    EXPECT_TRUE(result->error.contains(c.error)) << result->error.toStdString();
    EXPECT_LE(taken, c.expected);
    if (c.ok) {
      EXPECT_EQ(taken, body.size());
    }
  }
}

// A server that sends a byte every 100 ms never stalls, yet the transfer ends
// at its deadline; a burst and then such a trickle ends at its pace soon
// after the burst, while a trickle that keeps the pace goes on to the end.
TEST(HttpClientLimits, SlowServersEndAtTheDeadlineOrPace) {
  // 1000 bytes at one per 100 ms would take 100 seconds, so the deadline of 800 ms comes first.
  // The burst brings 10000 bytes, after which a window of 600 ms gets about 6, below the 100
  // wanted. The third case gets about 6 as well, but needs only 3, and ends by itself after some
  // 1.6 seconds.
  const struct {
    const char* name;
    TestHttpServer::Answer answer;
    TransferLimits limits;
    bool ok;
  } cases[] = {
      {"trickle past the deadline", {200, QByteArray(1000, 'x'), Behaviour::Trickle}, {4096, 800}, false},
      {"burst, then a trickle below the pace", {200, QByteArray(20000, 'x'), Behaviour::BurstThenTrickle},
       {1 << 20, 0, 100, 600}, false},
      {"trickle that keeps the pace", {200, QByteArray(15, 'x'), Behaviour::Trickle}, {1 << 20, 0, 3, 600}, true},
  };
  for (const auto& c : cases) {
    TestHttpServer server;
    server.Set(kPath, c.answer);
    HttpClient http;
    // A byte comes every 100 ms, so a stall limit of 2 seconds is not what ends these transfers.
    http.SetStallTimeout(2000);
    std::optional<HttpResult> result;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    http.Get(VersionFileUrl(QUrl(server.BaseUrl())), c.limits, &context, [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000)) << c.name;
    EXPECT_EQ(result->ok, c.ok) << c.name << ": " << result->error.toStdString();
    if (!c.ok) {
      EXPECT_TRUE(result->error.contains("ran out of time")) << c.name << ": " << result->error.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 3000) << c.name;
  }
}

// However a transfer ends, in whichever phase, its connection is closed at once.
TEST(HttpClientLimits, EveryEndClosesTheConnection) {
  enum class End { Stall, Deadline, Cancel, HeaderCap };
  const struct {
    const char* name;
    Behaviour behaviour;
    End end;
    const char* error;
  } cases[] = {
      {"no answer, stall", Behaviour::Silent, End::Stall, "No data"},
      {"no answer, deadline", Behaviour::Silent, End::Deadline, "ran out of time"},
      {"no answer, cancel", Behaviour::Silent, End::Cancel, "Cancelled"},
      {"headers trickle, deadline", Behaviour::HeaderTrickle, End::Deadline, "ran out of time"},
      {"headers trickle, cancel", Behaviour::HeaderTrickle, End::Cancel, "Cancelled"},
      {"headers without end", Behaviour::EndlessHeaders, End::HeaderCap, "larger than 65536 bytes"},
      {"body trickles, deadline", Behaviour::Trickle, End::Deadline, "ran out of time"},
      {"body trickles, cancel", Behaviour::Trickle, End::Cancel, "Cancelled"},
  };
  for (const auto& c : cases) {
    TestHttpServer server;
    server.Set(kPath, {200, QByteArray(1000, 'x'), c.behaviour});
    HttpClient http;
    // The limit a case is about is set low and the other one high: stall 300 against 5000 ms,
    // deadline 600 against 60000 ms. Otherwise the wrong one could end the transfer first.
    http.SetStallTimeout(c.end == End::Stall ? 300 : 5000);
    std::optional<HttpResult> result;
    QObject context;
    const HttpClient::Transfer transfer =
        http.Get(VersionFileUrl(QUrl(server.BaseUrl())), TransferLimits{4096, c.end == End::Deadline ? 600 : 60000},
                 &context, [&](const HttpResult& r) { result = r; });
    if (c.end == End::Cancel) {
      // Gives the request time to reach the server. The check for one open connection shows that
      // there is something to close; without it, the count of 0 below would prove little.
      QTest::qWait(400);
      ASSERT_EQ(server.OpenConnections(), 1) << c.name;
      HttpClient::Abort(transfer);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000)) << c.name;
    EXPECT_FALSE(result->ok) << c.name;
    EXPECT_TRUE(result->error.contains(c.error)) << c.name << ": " << result->error.toStdString();
    // The server learns of the close through its own events, so the count falls a little later.
    // None of these answers closes by itself within this time, hence the close must come from the
    // client.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 0; }, 2000)) << c.name;
    EXPECT_EQ(server.Requests().size(), 1) << c.name;
  }
}

// With a sink the body goes there piece by piece and is not kept.
TEST(HttpClientLimits, SinkTakesTheBody) {
  TestHttpServer server;
  QByteArray body(300 * 1024, 'x');
  // One differing byte, as pieces handed on in the wrong order would go unseen in a uniform body.
  body[12345] = 'y';
  server.Set(kPath, body);
  HttpClient http;
  QByteArray taken;
  std::optional<HttpResult> result;
  QObject context;
  auto sink = [&](const QByteArray& piece) {
    taken += piece;
    return true;
  };
  http.Get(VersionFileUrl(QUrl(server.BaseUrl())), TransferLimits{1 << 20, 60000}, &context,
           [&](const HttpResult& r) { result = r; }, sink);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
  EXPECT_TRUE(result->ok) << result->error.toStdString();
  EXPECT_TRUE(result->body.isEmpty());
  EXPECT_EQ(taken, body);

  // A sink that cannot take a piece fails the transfer.
  result.reset();
  http.Get(VersionFileUrl(QUrl(server.BaseUrl())), TransferLimits{1 << 20, 60000}, &context,
           [&](const HttpResult& r) { result = r; }, [](const QByteArray&) { return false; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
  EXPECT_FALSE(result->ok);
  EXPECT_TRUE(result->error.contains("could not be written")) << result->error.toStdString();
}

}  // namespace
}  // namespace kesta
