#pragma once

#include <QProcess>
#include <QString>

namespace wavelux::test {

// An X server of the test's own with no window manager and no compositor: a
// plain desktop. Made before the application object, it points DISPLAY at
// itself; it stops with the object.
class BareXServer {
public:
    BareXServer();
    ~BareXServer();
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;

    bool ok() const { return ok_; }

private:
    QProcess server_;
    bool ok_ = false;
};

} // namespace wavelux::test
