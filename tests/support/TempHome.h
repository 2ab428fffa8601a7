#pragma once
// A fresh base folder per test: TOLV_HOME points at a temporary folder for the test's lifetime.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tolv::test {

class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const;                       // the base folder
    QString file(const QString& relative) const; // path of a file under it

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Fixture base: every test gets its own base folder.
class TempHomeTest : public ::testing::Test
{
protected:
    TempHome home;
};

// The tests' reference folder (schemas, published tables): tests/fixtures/referencia.
QString referenciaDir();

} // namespace tolv::test
