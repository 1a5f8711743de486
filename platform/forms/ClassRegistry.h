#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

/// The component classes a form description may name, each with the function
/// that makes one inside its enclosing component. A factory raises Exception
/// when the enclosing component cannot hold what it makes (a series outside a
/// chart, say); the object it returns is owned by that parent.
class ClassRegistry {
public:
    using Factory = std::function<QObject*(QObject& parent)>;

    void Register(const QString& className, Factory factory) {
        factories_.emplace(className, std::move(factory));
    }

    /// The factory of `className`, or nullptr for a class nobody registered.
    const Factory* Find(const QString& className) const {
        const auto it = factories_.constFind(className);
        return it == factories_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, Factory> factories_;
};
