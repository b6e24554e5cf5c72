#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orsel {

// One program per set of data folders. The first start takes a lock file in the data folder and
// listens on a local socket named after that folder; a later start with the same folder asks the
// running program to show its window and ends, so two programs never share one user's database.
// A program started with data folders of its own runs beside the first. Use one per process,
// created before anything opens a file in the folder.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT

public:
    enum class Role { first, later };

    explicit SingleInstanceGuard(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the folder, or tells the program that holds it to show itself. Blocks for at most
    // `patience` while the other program is still starting or just ending; a program that holds
    // the folder and never answers leaves this one as `later` all the same.
    [[nodiscard]] Role claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    // The local socket name of a data folder: the same folder gives the same name in every process.
    [[nodiscard]] static QString serverNameFor(const QString& dataFolder);

Q_SIGNALS:
    // A later start of the program asked this one to show its window.
    void revealRequested();

private:
    bool listen();
    bool askToReveal() const;
    void answer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace orsel
