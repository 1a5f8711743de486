#pragma once

#include "platform/forms/ClassRegistry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

// Walks a form description and builds the form from it. The form's own class
// ends at `formBase`: fields and handlers are what the derived classes declare
// past it, so a description can neither fill a field of the base nor bind an
// event to a method of Qt's.
class FormReader {
public:
    FormReader(QObject& form, const QMetaObject& formBase, const ClassRegistry& classes);

    /// Reads `json` into the form. Raises Exception whose message is the full
    /// key path, ": " and the fault; the form may then hold some components
    /// already, all owned by it.
    void Read(const QByteArray& json);

private:
    void ReadComponent(QObject& parent, const QJsonValue& description, const QString& parentPath,
                       qsizetype index);
    void ReadComponents(QObject& parent, const QJsonValue& components, const QString& path);
    void ReadProperties(QObject& target, const QJsonValue& properties, const QString& path);
    void ReadProperty(QObject& target, const QMetaProperty& property, const QJsonValue& value,
                      const QString& path);
    QVariant EnumValue(const QMetaProperty& property, const QJsonValue& value,
                       const QString& path) const;
    QVariant HandlerValue(const QJsonValue& value, const QString& path) const;
    void BindField(QObject& component, const QString& path);
    void CheckFieldsBound(const QString& formPath) const;

    QObject& form_;
    const QMetaObject& formBase_;
    const ClassRegistry& classes_;
    QSet<QString> names_;
};
