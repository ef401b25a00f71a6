// The test tile server (tile_server.py) as a child process on 127.0.0.1:
// started with the object, killed by its process id with it. Stats() asks
// the server what it saw; Reset() makes it forget.
#pragma once

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>

class CTileServer
{
public:
  CTileServer()
  {
    Process.setProgram("python3");
    Process.setArguments({VORLANE_TILE_SERVER});
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start();
    if (Process.waitForStarted(10000))
      while (!Process.canReadLine() && Process.waitForReadyRead(10000))
        ;
    Port = Process.readLine().trimmed().toInt();
  }
  ~CTileServer()
  {
    if (const qint64 pid = Process.processId(); pid > 0)
      ::kill(pid_t(pid), SIGKILL);
    Process.waitForFinished(5000);
  }
  CTileServer(const CTileServer&) = delete;
  CTileServer& operator=(const CTileServer&) = delete;

  bool Running() const { return Port > 0; }
  // The template for a mode of tile_server.py ("tiles", "slow", "fail"...).
  std::string Template(const std::string& mode) const
  {
    return "http://127.0.0.1:" + std::to_string(Port) + "/" + mode + "/{z}/{x}/{y}.png";
  }
  QJsonObject Stats() { return QJsonDocument::fromJson(Get("stats")).object(); }
  void Reset() { Get("reset"); }

private:
  QByteArray Get(const char* what)
  {
    QNetworkAccessManager manager;
    QNetworkReply* reply =
      manager.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/%2").arg(Port).arg(what))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray body = reply->readAll();
    delete reply;
    return body;
  }

  QProcess Process;
  int Port = 0;
};
