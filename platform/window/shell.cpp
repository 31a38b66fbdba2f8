#include "platform/window/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <chrono>

#include "platform/window/app.h"
#include "platform/window/nested_loop.h"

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
  // On the UI thread the window's messages go on between short waits.
  const bool onUi = ApplicationExists() && IsUiThread();
  const int slice = onUi ? 20 : 100;
  QByteArray out;
  const auto start = std::chrono::steady_clock::now();
  auto lastOutput = start;
  for (;;) {
    const bool finished =
        process.waitForFinished(slice) || process.state() == QProcess::NotRunning;
    const QByteArray got = process.readAll();
    const auto now = std::chrono::steady_clock::now();
    if (!got.isEmpty()) {
      out += got;
      lastOutput = now;
    }
    // The window's messages after every wait, the one that saw the
    // program's end too: a signal that ended the session ends the program
    // it runs as well, and is taken here before that end is judged.
    if (onUi) {
      NestedLoopScope loop;
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const bool ending = onUi && LoopEnding();
    if (finished && !ending) break;
    const bool late = timeoutMs > 0 && now - start >= std::chrono::milliseconds(timeoutMs);
    const bool silent = idleMs > 0 && now - lastOutput >= std::chrono::milliseconds(idleMs);
    if (ending || late || silent) {
      if (!finished) {
        process.kill();
        process.waitForFinished(-1);
      }
      out += process.readAll();
      result.output.assign(out.constData(), static_cast<size_t>(out.size()));
      result.stopped = ending;
      return result;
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
