// Notifications as the people who act on them receive them: the bodies a web hook gets
// (the program's JSON, a template), its headers, the order after a listener that was
// down, the end with one that never answers, a command's argument and environment, a
// command that hangs or is missing, the repeats of a stop, and --notify-test.
#include "fakes.h"
#include "platform/notify_sender.h"
#include "publish/notify.h"
#include "session/outputs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using session::Event;

namespace {

// A web hook's server on a loopback port: each request's head and body, answered with the
// status chosen (0: never answered).
class Listener : public QObject
{
public:
    struct Request {
        QByteArray head, body;
    };
    QList<Request> requests;
    int status = 200;
    // Answers in its own way instead (a stream, a redirect, a trickle).
    std::function<void(QTcpSocket *)> answer;

    // Over TLS with the certificate and key given, else plain HTTP.
    bool listen(quint16 port = 0, const QString &cert = {}, const QString &key = {})
    {
        if (!cert.isEmpty()) {
#if QT_CONFIG(ssl)
            auto *tls = new QSslServer(this);
            QSslConfiguration c = QSslConfiguration::defaultConfiguration();
            c.setLocalCertificate(QSslCertificate::fromPath(cert).value(0));
            QFile k(key);
            if (!k.open(QIODevice::ReadOnly))
                return false;
            c.setPrivateKey(QSslKey(&k, QSsl::Ec));
            tls->setSslConfiguration(c);
            m_server = tls;
#else
            return false;
#endif
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &Listener::accept);
        return m_server->listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const
    {
        return m_server->serverPort();
    }
    QString url() const
    {
#if QT_CONFIG(ssl)
        const bool tls = qobject_cast<QSslServer *>(m_server);
#else
        const bool tls = false;
#endif
        return u"%1://127.0.0.1:%2/hook/T0K3N"_s.arg(tls ? u"https"_s : u"http"_s,
                                                     QString::number(port()));
    }
    QStringList bodies() const
    {
        QStringList out;
        for (const Request &r : requests)
            out << QString::fromUtf8(r.body);
        return out;
    }

private:
    void accept()
    {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        requests.append({head, buffer.mid(end + 4, length)});
        buffer.remove(0, end + 4 + length);
        if (answer)
            answer(s);
        else if (status)
            s->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) +
                     " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    }
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The resident size of this process, in kB.
qint64 residentKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Event makeEvent(Event::Kind kind, const QDateTime &t, int mean, int gust, int instant,
                site::Work work, bool latched, const QString &detail = {})
{
    session::Snapshot s;
    s.receiving = true;
    s.tenths[0] = instant;
    s.site.on = true;
    s.site.stats.valid = mean >= 0;
    s.site.stats.meanTenths = mean;
    s.site.stats.gustTenths = gust;
    s.site.work = work;
    s.site.latched = latched;
    return Event{kind, t.toMSecsSinceEpoch(), s, detail};
}

publish::NotifySettings settingsFor(const QString &url, const QString &command = {})
{
    publish::NotifySettings s;
    s.target.url = url;
    s.target.contentType = u"application/json"_s;
    s.target.command = command;
    s.events = publish::notifyCodes();
    s.source = u"crane1"_s;
    return s;
}

// A script that writes its argument and the notice's variables to a file per run, and
// fails for a storm as a relay board without its device would.
QString recorder(const QTemporaryDir &dir)
{
#ifdef Q_OS_WIN
    const QString path = dir.filePath(u"lamp.cmd"_s);
    const QByteArray script =
        "@echo off\r\n"
        "echo %1^|%QV475_TIME%^|%QV475_MEAN%^|%QV475_WORK%^|%QV475_STORM%>> \"%~f0.out\"\r\n"
        "if \"%1\"==\"storm\" (echo relay: no device 1>&2 & exit /b 3)\r\n";
#else
    const QString path = dir.filePath(u"lamp.sh"_s);
    const QByteArray script =
        "#!/bin/sh\n"
        "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$1\" \"$QV475_TEXT\" \"$QV475_TIME\" "
        "\"$QV475_MEAN\" \"$QV475_WORK\" \"$QV475_STORM\" \"$QV475_SITE\" >> \"$0.out\"\n"
        "[ \"$1\" != storm ] || { echo 'relay: no device' >&2; exit 3; }\n";
#endif
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(script);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}
} // namespace

class TstNotify : public QObject
{
    Q_OBJECT
    fakes::Clock clock;

private slots:
    void initTestCase() { qputenv("TZ", "Asia/Tokyo"); }

    void settingsFromTheFile_data()
    {
        QTest::addColumn<QStringList>("lines"); // group/key=value
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("events");
        const QStringList defaults = publish::defaultNotifyCodes() << u"test"_s;
        QTest::newRow("no group: off")
            << QStringList{u"Site/Name=x"_s} << false << QString() << QStringList();
        QTest::newRow("a hook, the default events")
            << QStringList{u"Notify/Url=https://example.org/h"_s} << true << QString() << defaults;
        QTest::newRow("not http") << QStringList{u"Notify/Url=ftp://example.org/h"_s,
                                                 u"Notify/Command=/bin/true"_s}
                                  << true << u"Url= が http または https のｱﾄﾞﾚｽではありません"_s
                                  << defaults;
        QTest::newRow("an event that is none")
            << QStringList{u"Notify/Command=/bin/true"_s, u"Notify/Events=storm, Stop ,gale"_s}
            << true << u"Events= の \"gale\" という"_s
            << QStringList{u"storm"_s, u"stop"_s, u"test"_s};
        QTest::newRow("a header without its name")
            << QStringList{u"Notify/Command=/bin/true"_s, u"Notify/Header1=Bearer abc"_s} << true
            << u"Header1= が \"名前: 値\""_s << defaults;
        QTest::newRow("neither hook nor command") << QStringList{u"Notify/Repeat=5"_s} << true
                                                  << u"Url= も Command= もありません"_s << defaults;
        // Nothing that would let a header in, or a file be read without end.
        QTest::newRow("a line break in ContentType")
            << QStringList{u"Notify/Command=/bin/true"_s, u"Notify/ContentType=a/b\r\nX-I: 1"_s}
            << true << u"ContentType= に改行か制御文字"_s << defaults;
        QTest::newRow("a control in a header")
            << QStringList{u"Notify/Command=/bin/true"_s, u"Notify/Header1=X-A: b\x01"_s} << true
            << u"Header1= が \"名前: 値\""_s << defaults;
        QTest::newRow("a folder as CaFile")
            << QStringList{u"Notify/Command=/bin/true"_s, u"Notify/CaFile=/"_s} << true
            << u"CaFile= が 1 MiB 以下のﾌｧｲﾙではありません"_s << defaults;
    }
    void settingsFromTheFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, on);
        QFETCH(QString, problem);
        QFETCH(QStringList, events);
        fakes::SettingsStore store;
        for (const QString &l : lines)
            store.values[l.section(u'=', 0, 0)] = l.section(u'=', 1);
        const auto s = publish::loadNotifySettings(store);
        QCOMPARE(s.has_value(), on);
        if (!on)
            return;
        QCOMPARE(s->events, events);
        QVERIFY2(problem.isEmpty() ? s->problems.isEmpty()
                                   : s->problems.join(u'\n').contains(problem),
                 qPrintable(s->problems.join(u'\n')));
    }

    // A template: its placeholders filled once, escaped for JSON (quotes, a line end, the
    // Japanese text as it is); as it is for plain text.
    void templates_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("body");
        QTest::newRow("a messaging API")
            << u"{\"to\":\"U1\",\"messages\":[{\"type\":\"text\",\"text\":\"{site}: {text} {gust} m/s\"}]}"_s
            << true
            << u"{\"to\":\"U1\",\"messages\":[{\"type\":\"text\",\"text\":\"東棟 \\\"A\\\"\\n{text}: 暴風 点検要 31.4 m/s\"}]}"_s;
        QTest::newRow("plain text for a push service")
            << u"{text} {mean} ({work})"_s << false << u"暴風 点検要 11.8 (stop)"_s;
    }
    void templates()
    {
        QFETCH(QString, tmpl);
        QFETCH(bool, json);
        QFETCH(QString, body);
        publish::Notice n;
        n.code = u"storm"_s;
        n.text = u"暴風 点検要"_s;
        n.site = u"東棟 \"A\"\n{text}"_s; // a value holding a placeholder stays as it is
        n.mean = 11.8;
        n.gust = 31.4;
        n.work = u"stop"_s;
        QCOMPARE(QString::fromUtf8(publish::fillTemplate(tmpl, n, json)), body);
    }

    // A storm, a stop, the acknowledgement and a link loss, as the hook receives them,
    // byte for byte; the token of the header reaches the server and no line.
    void theHookReceivesEachEvent()
    {
        Listener hook;
        QVERIFY(hook.listen());
        publish::NotifySettings s = settingsFor(hook.url());
        s.target.headers = {{"Authorization", "Bearer s3cr3t-t0ken"}};
        session::NotifyOutput out(s, &clock);
        QSignalSpy lines(&out, &session::Output::statusChanged);
        basSubMain::Settings settings;
        settings.site.name = u"第2工区 東棟"_s;
        QString error;
        QVERIFY(out.start(settings, &error));
        const QDateTime t(QDate(2026, 12, 8), QTime(8, 45, 29));
        out.event(makeEvent(Event::Kind::StopBegins, t, 100, 140, 120, site::Work::Stop, false));
        out.event(
            makeEvent(Event::Kind::Storm, t.addSecs(169), 118, 314, 314, site::Work::Stop, true));
        Event signedOff =
            makeEvent(Event::Kind::Acknowledged, t.addSecs(1200), 62, 90, 50, site::Work::Caution,
                      false, u"点検者=山田 太郎;結果=異常なし"_s);
        signedOff.at.site.inspection = {u"山田 太郎"_s, u"異常なし"_s, 1, site::Latch::Crane,
                                        false};
        out.event(signedOff);
        session::Event lost = makeEvent(Event::Kind::LinkLost, t.addSecs(1300), -1, -1, 0,
                                        site::Work::Undecided, false);
        lost.at.receiving = false;
        out.event(lost);
        QTRY_COMPARE_WITH_TIMEOUT(hook.requests.size(), 4, 30000);
        // Local time with its offset ("+09:00" in Japan, as TZ is set here; Windows keeps
        // the zone of the machine).
        auto iso = [](const QDateTime &at) {
            const int off = at.offsetFromUtc() / 60;
            return at.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + (off < 0 ? u'-' : u'+') +
                   u"%1:%2"_s.arg(std::abs(off) / 60, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(off) % 60, 2, 10, QLatin1Char('0'));
        };
#ifndef Q_OS_WIN
        QCOMPARE(iso(t.addSecs(169)), u"2026-12-08T08:48:18+09:00"_s);
#endif
        const QString common = u"\"site\":\"第2工区 東棟\",\"source\":\"crane1\","_s;
        QCOMPARE(
            hook.bodies(),
            (QStringList{
                u"{\"event\":\"stop\",\"text\":\"作業中止\",\"time\":\""_s + iso(t) + u"\","_s +
                    common +
                    u"\"mean\":10.0,\"gust\":14.0,\"instant\":12.0,\"work\":\"stop\",\"storm\":false}"_s,
                u"{\"event\":\"storm\",\"text\":\"暴風 点検要\",\"time\":\""_s +
                    iso(t.addSecs(169)) + u"\","_s + common +
                    u"\"mean\":11.8,\"gust\":31.4,\"instant\":31.4,\"work\":\"stop\",\"storm\":true}"_s,
                u"{\"event\":\"inspection\",\"text\":\"点検確認 異常なし — 山田 太郎\",\"time\":\""_s +
                    iso(t.addSecs(1200)) + u"\","_s + common +
                    u"\"mean\":6.2,\"gust\":9.0,\"instant\":5.0,\"work\":\"caution\",\"storm\":"
                    u"false,"
                    "\"detail\":\"点検者=山田 太郎;結果=異常なし\"}"_s,
                u"{\"event\":\"link_lost\",\"text\":\"通信途絶\",\"time\":\""_s +
                    iso(t.addSecs(1300)) + u"\","_s + common +
                    u"\"mean\":null,\"gust\":null,\"instant\":null,\"work\":\"undecided\",\"storm\":false}"_s}));
        const QByteArray head = hook.requests[0].head;
        QVERIFY2(head.startsWith("POST /hook/T0K3N HTTP/1.1") &&
                     head.contains("Authorization: Bearer s3cr3t-t0ken") &&
                     head.toLower().contains("content-type: application/json"),
                 head.constData());
        for (const QList<QVariant> &l : lines)
            QVERIFY(!l.first().toString().contains(u"s3cr3t"_s));
    }

    // A hook over TLS with a site's own authority: trusted through CaFile only.
    void aSitesOwnAuthority_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("CaFile names it") << true;
        QTest::newRow("without CaFile") << false;
    }
    void aSitesOwnAuthority()
    {
        QFETCH(bool, trusted);
#if !QT_CONFIG(ssl)
        QSKIP("this build has no TLS");
#endif
        if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
            QSKIP("openssl is not on this machine (Windows): the authority cannot be made");
        QTemporaryDir dir;
        auto openssl = [&](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(u"openssl"_s, args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        const QStringList ec{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                             u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
        QVERIFY(openssl(QStringList{u"req"_s, u"-x509"_s} + ec +
                        QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s,
                                    u"2"_s, u"-subj"_s, u"/CN=Site CA"_s}));
        QVERIFY(openssl(QStringList{u"req"_s} + ec +
                        QStringList{u"-keyout"_s, u"srv.key"_s, u"-out"_s, u"srv.csr"_s, u"-subj"_s,
                                    u"/CN=127.0.0.1"_s}));
        QFile ext(dir.filePath(u"ext"_s));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        QVERIFY(openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"srv.csr"_s, u"-CA"_s, u"ca.pem"_s,
                         u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"srv.pem"_s,
                         u"-days"_s, u"2"_s, u"-extfile"_s, u"ext"_s}));
        Listener hook;
        QVERIFY(hook.listen(0, dir.filePath(u"srv.pem"_s), dir.filePath(u"srv.key"_s)));
        publish::NotifySettings s = settingsFor(hook.url());
        if (trusted)
            s.target.caFile = dir.filePath(u"ca.pem"_s);
        platform::NotifySender sender(s.target);
        sender.setRetrying(false);
        QSignalSpy tried(&sender, &platform::NotifySender::tried);
        sender.send({u"test"_s, {}, "test", {}});
        QTRY_COMPARE_WITH_TIMEOUT(tried.size(), 1, 30000);
        QCOMPARE(tried[0][2].toBool(), trusted);
        QCOMPARE(hook.requests.size(), trusted ? 1 : 0);
    }

    // A listener down at first: the notices wait and arrive in their order once it is up;
    // the failure is said once, and its end.
    void aListenerThatStartsLate()
    {
        QTcpServer probe; // a free port, where nothing listens yet
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const QString url = u"http://127.0.0.1:%1/hook/T0K3N"_s.arg(port);
        Listener late;
        platform::NotifySender sender(settingsFor(url).target);
        QSignalSpy lines(&sender, &platform::NotifySender::line);
        for (const char *code : {"stop", "storm", "link_lost"})
            sender.send({QString::fromLatin1(code), {}, code, {}});
        QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), 30000);
        QVERIFY(late.listen(port));
        QTRY_COMPARE_WITH_TIMEOUT(late.requests.size(), 3, 30000);
        QCOMPARE(late.bodies(), (QStringList{u"stop"_s, u"storm"_s, u"link_lost"_s}));
        QVERIFY(sender.waitIdle(1000));
        QStringList said;
        for (const QList<QVariant> &l : lines)
            said << l.first().toString();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].contains(u"web hook が失敗しました"_s) && !said[0].contains(u"T0K3N"_s),
                 qPrintable(said[0]));
        QVERIFY2(said[1].contains(u"が復旧しました"_s), qPrintable(said[1]));
    }

    // A server that takes the request and never answers: the end is within its bound.
    void anEndThatDoesNotWait()
    {
        Listener hook;
        hook.status = 0;
        QVERIFY(hook.listen());
        QElapsedTimer t;
        {
            platform::NotifySender sender(settingsFor(hook.url()).target);
            sender.send({u"stop"_s, {}, "stop", {}});
            QTRY_COMPARE_WITH_TIMEOUT(hook.requests.size(), 1, 30000);
            t.start();
            QVERIFY(!sender.waitIdle(200));
        }
        QVERIFY2(t.elapsed() < platform::NotifySender::kStopBoundMs + 1000,
                 qPrintable(QString::number(t.elapsed())));
    }

    // The command: its argument and the values in its environment; a failing one said
    // with its exit code and last line of error output; one that hangs ended after the
    // bound; one that is missing said.
    void theCommand_data()
    {
        QTest::addColumn<QString>("command"); // "LAMP": the recording script
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("answer");
        QTest::newRow("a lamp switched on") << "LAMP"
                                            << "stop" << true << "exit code 0";
        QTest::newRow("a relay that fails") << "LAMP"
                                            << "storm" << false << "exit code 3: relay: no device";
#ifndef Q_OS_WIN
        // (A script that sleeps: Windows has no such script here.)
        QTest::newRow("one that hangs") << "HANG"
                                        << "stop" << false << "ended after";
#endif
        QTest::newRow("one that is missing") << "/nonexistent/lamp"
                                             << "stop" << false << "cannot be run";
    }
    void theCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, code);
        QFETCH(bool, ok);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const bool lamp = command == u"LAMP"_s;
        if (lamp)
            command = recorder(dir);
        const bool hangs = command == u"HANG"_s;
        if (hangs) {
            command = dir.filePath(u"hang.sh"_s);
            QFile f(command);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexec sleep 30\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        publish::NotifySettings s = settingsFor({}, command);
        // A short bound for the one that hangs; the others may take their time (a script
        // under Wine starts slowly).
        s.target.commandBoundMs = hangs ? 300 : 20000;
        platform::NotifySender sender(s.target);
        sender.setRetrying(false);
        QSignalSpy tried(&sender, &platform::NotifySender::tried);
        publish::Notice n;
        n.code = code;
        n.text = u"作業中止"_s;
        n.time = u"2026-12-08T08:45:29+09:00"_s;
        n.mean = 10.0;
        n.work = u"stop"_s;
        n.site = u"東棟"_s;
        sender.send(publish::delivery(n, s));
        QTRY_COMPARE_WITH_TIMEOUT(tried.size(), 1, 30000);
        QCOMPARE(tried[0][2].toBool(), ok);
        QVERIFY2(tried[0][4].toString().contains(answer), qPrintable(tried[0][4].toString()));
        if (lamp) {
            QFile f(command + u".out"_s);
            QVERIFY(f.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
            QCOMPARE(QString::fromLocal8Bit(f.readAll()).trimmed(),
                     code + u"|2026-12-08T08:45:29+09:00|10.0|stop|0"_s);
#else
            QCOMPARE(QString::fromUtf8(f.readAll()),
                     code + u"|作業中止|2026-12-08T08:45:29+09:00|10.0|stop|0|東棟\n"_s);
#endif
        }
    }

    // Repeat=1: a stop that lasts over two repeats is sent again each minute, with the
    // values of then, until it ends; its end is sent once.
    void aStopRepeatsUntilItEnds()
    {
        Listener hook;
        QVERIFY(hook.listen());
        publish::NotifySettings s = settingsFor(hook.url());
        s.repeatMinutes = 1;
        s.body = u"{event} {text} {mean}"_s;
        s.target.contentType = u"text/plain"_s;
        session::NotifyOutput out(s, &clock);
        QString error;
        QVERIFY(out.start({}, &error));
        clock.current = QDateTime(QDate(2026, 12, 8), QTime(9, 0, 0));
        Event stop = makeEvent(Event::Kind::StopBegins, clock.current, 100, 120, 120,
                               site::Work::Stop, false);
        out.event(stop);
        for (int second = 1; second <= 150; ++second) {
            clock.current = clock.current.addSecs(1);
            stop.at.site.stats.meanTenths = 100 + second / 60;
            out.tick(stop.at);
        }
        Event end = makeEvent(Event::Kind::StopEnds, clock.current, 99, 120, 90,
                              site::Work::Caution, false);
        out.event(end);
        for (int second = 1; second <= 120; ++second) {
            clock.current = clock.current.addSecs(1);
            out.tick(end.at);
        }
        QTRY_COMPARE_WITH_TIMEOUT(hook.requests.size(), 4, 30000);
        QCOMPARE(hook.bodies(),
                 (QStringList{u"stop 作業中止 10.0"_s, u"stop 作業中止 (継続中 1分) 10.1"_s,
                              u"stop 作業中止 (継続中 2分) 10.2"_s,
                              u"stop_end 作業中止基準を下回る 9.9"_s}));
    }

    // Hostile answers from a hook: a body that never ends, redirects to another origin
    // (which must receive nothing, least of all the token), an answer that trickles in.
    // Memory stays bounded; each is a failure said with its reason.
    void hostileHookAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("answer");
        QTest::newRow("a body without end") << "stream" << true << "HTTP 200: xxxx";
        QTest::newRow("302 elsewhere") << "302" << false << "redirected to 127.0.0.1, not followed";
        QTest::newRow("307 elsewhere") << "307" << false << "redirected to 127.0.0.1, not followed";
        QTest::newRow("an answer that trickles")
            << "trickle" << false << "no whole answer within 1";
    }
    void hostileHookAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ok);
        QFETCH(QString, answer);
        Listener other; // another origin
        QVERIFY(other.listen());
        Listener hook;
        QVERIFY(hook.listen());
        QTimer feed;
        hook.answer = [&](QTcpSocket *s) {
            if (mode == u"stream"_s) {
                s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                // As fast as the socket takes it, for as long as it is open.
                connect(&feed, &QTimer::timeout, s, [s] {
                    if (s->bytesToWrite() < (1 << 20))
                        s->write(QByteArray(1 << 20, 'x'));
                });
                feed.start(0);
            } else if (mode == u"trickle"_s) {
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
                connect(&feed, &QTimer::timeout, s, [s] { s->write("x"); });
                feed.start(100);
            } else {
                const QByteArray to = u"http://127.0.0.1:%1/steal"_s.arg(other.port()).toLatin1();
                s->write("HTTP/1.1 " + mode.toLatin1() + " Moved\r\nLocation: " + to +
                         "\r\nContent-Length: 0\r\n\r\n");
            }
        };
        publish::NotifySettings settings = settingsFor(hook.url());
        settings.target.headers = {{"Authorization", "Bearer s3cr3t-t0ken"}};
        settings.target.requestBoundMs = 1000;
        platform::NotifySender sender(settings.target);
        sender.setRetrying(false);
        QSignalSpy tried(&sender, &platform::NotifySender::tried);
        [[maybe_unused]] const qint64 before = residentKb();
        sender.send({u"stop"_s, {}, "{\"event\":\"stop\"}", {}});
        QTRY_COMPARE_WITH_TIMEOUT(tried.size(), 1, 30000);
        feed.stop();
        QCOMPARE(tried[0][2].toBool(), ok);
        const QString said = tried[0][4].toString();
        QVERIFY2(said.contains(answer), qPrintable(said));
        QVERIFY2(!said.contains(u"s3cr3t"_s), qPrintable(said));
        QCOMPARE(other.requests.size(), 0);
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
        QVERIFY2(residentKb() - before < 64 * 1024,
                 qPrintable(u"%1 kB more"_s.arg(residentKb() - before)));
#endif
    }

    // Every configured secret is masked wherever it stands, whatever its length; the
    // text keeps its shape.
    void secretsNeverShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a hook's echo")
            << u"401 invalid token HDRSECRET for user alice query QTOKEN"_s
            << u"401 invalid token *** for user *** query ***"_s;
        QTest::newRow("the whole header value") << u"got Bearer HDRSECRET"_s << u"got ***"_s;
        QTest::newRow("a short value as a word, not inside one")
            << u"key k9 rejected; HTTP 401 k9x"_s << u"key *** rejected; HTTP 401 k9x"_s;
        QTest::newRow("the URL and its password")
            << u"POST http://alice:pw0rd@127.0.0.1:8/hook/PATHTOKEN?token=QTOKEN&x=1 failed, pw0rd"_s
            << u"POST http://127.0.0.1:8/… failed, ***"_s;
    }
    void secretsNeverShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        platform::NotifyTarget t;
        t.url = u"http://alice:pw0rd@127.0.0.1:8/hook/PATHTOKEN?token=QTOKEN&x=1"_s;
        t.headers = {{"Authorization", "Bearer HDRSECRET"}, {"X-Key", "k9"}};
        QCOMPARE(platform::hideSecrets(text, t), shown);
    }

#ifndef Q_OS_WIN
    // A command that floods its error output keeps no more than its last line in memory;
    // one that hangs with a child of its own is ended with that child at the bound.
    void commandsThatMisbehave_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("boundMs"); // room for 100 MB under the sanitizers
        QTest::newRow("100 MB of errors")
            << QByteArray("head -c 100000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo 'relay: "
                          "last' >&2; exit 2")
            << "exit code 2: relay: last" << 60000;
        QTest::newRow("a child that hangs")
            << QByteArray("sleep 60 & echo $! > \"$0.child\"; wait") << "ended after" << 1500;
    }
    void commandsThatMisbehave()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, answer);
        QFETCH(int, boundMs);
        QTemporaryDir dir;
        const QString command = dir.filePath(u"lamp.sh"_s);
        QFile f(command);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        publish::NotifySettings s = settingsFor({}, command);
        s.target.commandBoundMs = boundMs;
        platform::NotifySender sender(s.target);
        sender.setRetrying(false);
        QSignalSpy tried(&sender, &platform::NotifySender::tried);
        [[maybe_unused]] const qint64 before = residentKb();
        sender.send({u"stop"_s, {}, {}, {}});
        QTRY_COMPARE_WITH_TIMEOUT(tried.size(), 1, boundMs + 10000);
        QVERIFY2(tried[0][4].toString().startsWith(answer), qPrintable(tried[0][4].toString()));
#ifndef __SANITIZE_ADDRESS__ // (the sanitizer keeps freed memory in quarantine)
        QVERIFY2(residentKb() - before < 32 * 1024,
                 qPrintable(u"%1 kB more"_s.arg(residentKb() - before)));
#endif
        QFile child(command + u".child"_s);
        if (child.open(QIODevice::ReadOnly)) {
            const pid_t pid = pid_t(child.readAll().trimmed().toLongLong());
            QVERIFY(pid > 0);
            // Gone, or a zombie that waits for its new parent, once its group was ended.
            auto alive = [pid] {
                QFile stat(u"/proc/%1/stat"_s.arg(pid));
                return stat.open(QIODevice::ReadOnly) &&
                       stat.readAll().split(')').value(1).trimmed().left(1) != "Z";
            };
            QTRY_VERIFY_WITH_TIMEOUT(!alive(), 30000);
        }
    }
#endif

    // A JSON template with values that are not known: null where the placeholder stands
    // as a value, empty inside a string; a text standing as a value becomes a string.
    void templatesWithUnknownValues_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("body");
        QTest::newRow("a number unknown") << u"{\"m\":{mean}}"_s << u"{\"m\":null}"_s;
        QTest::newRow("inside a string")
            << u"{\"t\":\"mean {mean} m/s\"}"_s << u"{\"t\":\"mean  m/s\"}"_s;
        QTest::newRow("a text as a value")
            << u"{\"w\":{work},\"g\":{gust}}"_s << u"{\"w\":\"stop\",\"g\":31.4}"_s;
        QTest::newRow("an escaped quote keeps the string open")
            << u"{\"t\":\"a \\\"q\\\" {mean}\",\"d\":{detail}}"_s
            << u"{\"t\":\"a \\\"q\\\" \",\"d\":null}"_s;
    }
    void templatesWithUnknownValues()
    {
        QFETCH(QString, tmpl);
        QFETCH(QString, body);
        publish::Notice n;
        n.code = u"stop"_s;
        n.gust = 31.4;
        n.work = u"stop"_s;
        const QByteArray out = publish::fillTemplate(tmpl, n, true);
        QCOMPARE(QString::fromUtf8(out), body);
        QJsonParseError error;
        QJsonDocument::fromJson(out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

#ifdef QV475_EXE
    // --notify-test: what was sent and what came back; 0 only when the hook answered.
    void notifyTestFromTheCommandLine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("200") << 200 << 0;
        QTest::newRow("500") << 500 << 10;
    }
    void notifyTestFromTheCommandLine()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        Listener hook;
        hook.status = status;
        QVERIFY(hook.listen());
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"crane1.ini"_s);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((u"[Site]\nName=東棟\n[Notify]\nUrl="_s + hook.url() +
                 u"\nHeader1=Authorization: Bearer s3cr3t-t0ken\n"_s)
                    .toUtf8());
        f.close();
        QProcess p;
        p.start(QStringLiteral(QV475_EXE), {u"--notify-test"_s, u"--config"_s, ini});
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(said.contains(u"\"event\":\"test\""_s) && said.contains(u"HTTP %1"_s.arg(status)),
                 qPrintable(said));
        QVERIFY2(!said.contains(u"s3cr3t"_s) && !said.contains(u"T0K3N"_s), qPrintable(said));
        QCOMPARE(hook.requests.size(), 1);
    }
#endif
};

QTEST_GUILESS_MAIN(TstNotify)
#include "tst_notify.moc"
