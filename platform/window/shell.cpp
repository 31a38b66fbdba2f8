#include "platform/window/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace platform {

bool OpenUrl(const std::u16string& address) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
}

ProcessResult RunProcess(const std::u16string& program, const std::vector<std::u16string>& args,
                         int timeoutMs, int idleMs) {
  ProcessResult result;
  QStringList list;
  for (const auto& a : args) list << QString::fromStdU16String(a);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setProgram(QString::fromStdU16String(program));
  process.setArguments(list);
  process.start();
  if (!process.waitForStarted(-1)) return result;
  result.started = true;
  process.closeWriteChannel();
  QByteArray out;
  bool finished = false;
  int waited = 0;
  auto lastOutput = std::chrono::steady_clock::now();
  while (!finished) {
    finished = process.waitForFinished(100);
    const QByteArray got = process.readAll();
    if (!got.isEmpty()) {
      out += got;
      lastOutput = std::chrono::steady_clock::now();
    }
    if (!finished) {
      if (process.state() == QProcess::NotRunning) break;
      waited += 100;
      const bool silent = idleMs > 0 && std::chrono::steady_clock::now() - lastOutput >=
                                            std::chrono::milliseconds(idleMs);
      if ((timeoutMs > 0 && waited >= timeoutMs) || silent) {
        process.kill();
        process.waitForFinished(-1);
        out += process.readAll();
        result.output.assign(out.constData(), static_cast<size_t>(out.size()));
        return result;
      }
    }
  }
  out += process.readAll();
  result.output.assign(out.constData(), static_cast<size_t>(out.size()));
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

bool StartDetachedProcess(const std::u16string& program, const std::vector<std::u16string>& args,
                          const std::u16string& workingDir) {
  QStringList list;
  for (const auto& a : args) list << QString::fromStdU16String(a);
  // The child changes to workingDir before it runs the program, so a
  // relative path is made absolute here, against our own directory.
  QString path = QFileInfo(QString::fromStdU16String(program)).absoluteFilePath();
  if (!QFileInfo(path).isExecutable()) return false;
  return QProcess::startDetached(path, list, QString::fromStdU16String(workingDir));
}

}  // namespace platform
