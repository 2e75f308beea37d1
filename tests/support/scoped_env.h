// An environment variable set (or removed) for a scope and restored when the scope ends, for the
// Qt-side tests that steer the program through its environment overrides. Header-only.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class ScopedEnv {
public:
    // value null: the variable is removed for the scope.
    ScopedEnv(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};
