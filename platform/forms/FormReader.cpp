/*
 * Builds a form from a JSON description by way of Qt's meta-objects: properties, fields and
 * handlers are found by name at run time, and each value is checked against the type its property
 * declares. Read checks the root object, sets the form's own properties, creates the components
 * depth first and last looks for fields still null. Each step carries the key path of what it
 * reads, and Fail puts that path before the fault it raises. names_ gathers component names over
 * the whole tree and is not cleared, so a second Read on the same reader would find them taken.
 */
#include "platform/forms/FormReader.h"

#include "platform/forms/TColor.h"
#include "platform/forms/TNotifyEvent.h"
#include "platform/rtl/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaType>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The four keys a description object may have, at the root and in components alike. Class and name
// are required, the other two may be absent. A further key must also be added to the key checks in
// Read and ReadComponent, or it is refused as unknown.
constexpr QLatin1String classKey("class");
constexpr QLatin1String nameKey("name");
constexpr QLatin1String propertiesKey("properties");
constexpr QLatin1String componentsKey("components");

// Being [[noreturn]], it lets functions such as ColorValue end in a failure without a return
// value. A width of 2.5 gives, for example, "Form1.OK.Width: expected an integer, got 2.5".
[[noreturn]] void Fail(const QString& path, const QString& problem) {
    throw Exception((path + QStringLiteral(": ") + problem).toStdString());
}

QString Kind(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // QJsonObject::value gives Undefined for an absent key, so a missing class reads "expected a
    // class name, got nothing".
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void FailType(const QString& path, const QString& expected, const QJsonValue& value) {
    Fail(path, QStringLiteral("expected %1, got %2").arg(expected, Kind(value)));
}

// Writes the fewest digits that read back as the same double: 0.1 stays "0.1", and 1234567.5 is
// not cut to the six digits 'g' gives by default.
QString NumberText(double number) {
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString Element(const QString& path, qsizetype index) {
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString Member(const QString& path, const QString& key) {
    return path + QLatin1Char('.') + key;
}

// The flag is set for pointers to QObject and to classes derived from it. Fields and sub-objects
// are told from plain values by this test.
bool IsObjectPointer(QMetaType type) {
    return type.flags().testFlag(QMetaType::PointerToQObject);
}

int IntegerValue(const QJsonValue& value, const QString& path) {
    if (!value.isDouble()) {
        FailType(path, QStringLiteral("an integer"), value);
    }
    // JSON has one number kind, so 3.0 is accepted as 3 while 2.5 is refused.
    const double number = value.toDouble();
    if (std::trunc(number) != number) {
        Fail(path, QStringLiteral("expected an integer, got ") + NumberText(number));
    }
    // The range is tested before the cast because converting a double outside int's range is
    // undefined behaviour. A double holds both limits exactly: 2147483647 passes, 2147483648
    // fails.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        Fail(path, NumberText(number) + QStringLiteral(" is out of the integer range"));
    }
    return static_cast<int>(number);
}

QVariant ColorValue(const QJsonValue& value, const QString& path) {
    if (value.isString()) {
        const QString name = value.toString();
        const auto color = ColorFromName(name.toStdString());
        if (!color) {
            Fail(path, QStringLiteral("unknown colour name ") + name);
        }
        return QVariant::fromValue(*color);
    }
    if (value.isDouble()) {
        const auto color = ColorFromNumber(value.toDouble());
        if (!color) {
            Fail(path, NumberText(value.toDouble()) + QStringLiteral(" is not a colour"));
        }
        return QVariant::fromValue(*color);
    }
    FailType(path, QStringLiteral("a colour name or number"), value);
}

// One element that is not a string fails the whole list, with its index in the path, such as
// "Lines[1]". An empty array gives an empty list.
QVariant StringListValue(const QJsonValue& value, const QString& path) {
    if (!value.isArray()) {
        FailType(path, QStringLiteral("an array of strings"), value);
    }
    const QJsonArray lines = value.toArray();
    QStringList list;
    list.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isString()) {
            FailType(Element(path, i), QStringLiteral("a string"), lines[i]);
        }
        list.append(lines[i].toString());
    }
    return list;
}

// The plain value kinds; enums, colours, events and sub-objects are told
// apart before this by their meta-type.
QVariant PlainValue(const QMetaProperty& property, const QJsonValue& value, const QString& path) {
    // The property's declared type picks the case, not the kind of the JSON value, so a number
    // given to a string property is refused and not turned into text.
    switch (property.metaType().id()) {
    case QMetaType::QString:
        if (!value.isString()) {
            FailType(path, QStringLiteral("a string"), value);
        }
        return value.toString();
    case QMetaType::Int:
        return IntegerValue(value, path);
    case QMetaType::Double:
        if (!value.isDouble()) {
            FailType(path, QStringLiteral("a number"), value);
        }
        return value.toDouble();
    case QMetaType::Bool:
        if (!value.isBool()) {
            FailType(path, QStringLiteral("true or false"), value);
        }
        return value.toBool();
    case QMetaType::QStringList:
        return StringListValue(value, path);
    default:
        break;
    }
    // Reached only for property types the switch does not handle. An object is reported by its own
    // kind, any other value by the type of the property.
    if (value.isObject()) {
        FailType(path, QStringLiteral("a plain value"), value);
    }
    Fail(path, QStringLiteral("a property of type %1 cannot be set from a description")
                   .arg(QString::fromLatin1(property.metaType().name())));
}

} // namespace

// Only references are kept: the form, the base's meta-object and the registry must outlive the
// reader.
FormReader::FormReader(QObject& form, const QMetaObject& formBase, const ClassRegistry& classes)
    : form_(form), formBase_(formBase), classes_(classes) {}

void FormReader::Read(const QByteArray& json) {
    // metaObject() is virtual and names the base while a base constructor runs, so Read must not
    // be called before the derived form's own constructor body. The class name heads the error
    // paths until the form's name is known.
    const QString formClass = QString::fromLatin1(form_.metaObject()->className());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        Fail(formClass, QStringLiteral("malformed JSON at offset %1: %2")
                            .arg(error.offset)
                            .arg(error.errorString()));
    }
    // An array at the root is well-formed JSON too, so parsing without an error is not enough.
    if (!document.isObject()) {
        Fail(formClass, QStringLiteral("the description is not a JSON object"));
    }
    const QJsonObject root = document.object();

    const QJsonValue name = root.value(nameKey);
    if (!name.isString() || name.toString().isEmpty()) {
        FailType(Member(formClass, nameKey), QStringLiteral("the form's name"), name);
    }
    const QString path = name.toString();
    // Unknown keys are refused so that a misspelt "propertys" is reported and its contents are not
    // silently dropped.
    for (const QString& key : root.keys()) {
        if (key != classKey && key != nameKey && key != propertiesKey && key != componentsKey) {
            Fail(path, QStringLiteral("unknown key ") + key);
        }
    }
    const QJsonValue className = root.value(classKey);
    if (!className.isString()) {
        FailType(Member(path, classKey), QStringLiteral("a class name"), className);
    }
    if (className.toString() != formClass) {
        Fail(path, QStringLiteral("the description is of class %1, the form is a %2")
                       .arg(className.toString(), formClass));
    }

    // Nothing in the form changes before this line, so a fault found above leaves it as it was.
    // The form's properties are set before its described components exist, and the field check
    // must come last, once BindField has run for each of them.
    form_.setObjectName(path);
    ReadProperties(form_, root.value(propertiesKey), path);
    ReadComponents(form_, root.value(componentsKey), path);
    CheckFieldsBound(path);
}

void FormReader::ReadComponents(QObject& parent, const QJsonValue& components,
                                const QString& path) {
    // An absent key means no components, but an explicit null is not Undefined and fails as
    // "expected an array, got null".
    if (components.isUndefined()) {
        return;
    }
    if (!components.isArray()) {
        FailType(Member(path, componentsKey), QStringLiteral("an array"), components);
    }
    const QJsonArray list = components.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        ReadComponent(parent, list[i], path, i);
    }
}

void FormReader::ReadComponent(QObject& parent, const QJsonValue& description,
                               const QString& parentPath, qsizetype index) {
    // Until the name is known a fault is placed by position, as in "Form1.components[0].name";
    // after that the path uses names, as in "Form1.Panel1.OK".
    const QString slot = Element(Member(parentPath, componentsKey), index);
    if (!description.isObject()) {
        FailType(slot, QStringLiteral("an object"), description);
    }
    const QJsonObject object = description.toObject();
    const QJsonValue name = object.value(nameKey);
    if (!name.isString() || name.toString().isEmpty()) {
        FailType(Member(slot, nameKey), QStringLiteral("a component name"), name);
    }
    const QString path = Member(parentPath, name.toString());
    for (const QString& key : object.keys()) {
        if (key != classKey && key != nameKey && key != propertiesKey && key != componentsKey) {
            Fail(path, QStringLiteral("unknown key ") + key);
        }
    }
    const QJsonValue className = object.value(classKey);
    if (!className.isString()) {
        FailType(Member(path, classKey), QStringLiteral("a class name"), className);
    }
    const ClassRegistry::Factory* const factory = classes_.Find(className.toString());
    if (factory == nullptr) {
        Fail(path, QStringLiteral("unknown class ") + className.toString());
    }
    // Names must be unique in the whole form, not just among siblings, because each component goes
    // into the form's field of its name and a second one would overwrite the first.
    if (names_.contains(name.toString())) {
        Fail(path, QStringLiteral("a second component of that name"));
    }
    names_.insert(name.toString());

    QObject* component = nullptr;
    // Only the factory call is inside the try. Faults from the nested reads below already carry
    // their path and would get a second one here.
    try {
        component = (*factory)(parent);
    } catch (const Exception& refused) {
        Fail(path, QString::fromStdString(refused.Message()));
    }
    if (component == nullptr) {
        Fail(path, QStringLiteral("class %1 made no component").arg(className.toString()));
    }
    // BindField takes the name from objectName(), so it must be set first. The field is filled
    // before properties and children are read, so code they trigger can already reach the
    // component through the form.
    component->setObjectName(name.toString());
    BindField(*component, path);
    ReadProperties(*component, object.value(propertiesKey), path);
    ReadComponents(*component, object.value(componentsKey), path);
}

void FormReader::ReadProperties(QObject& target, const QJsonValue& properties,
                                const QString& path) {
    if (properties.isUndefined()) {
        return;
    }
    if (!properties.isObject()) {
        FailType(Member(path, propertiesKey), QStringLiteral("an object"), properties);
    }
    const QJsonObject object = properties.toObject();
    const QMetaObject& meta = *target.metaObject();
    // QJsonObject keeps its keys sorted, not in the order of the text: Height is set before Width
    // however they were written, so setters must not depend on the written order.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString keyPath = Member(path, it.key());
        const int index = meta.indexOfProperty(it.key().toUtf8().constData());
        if (index < 0) {
            Fail(keyPath, QStringLiteral("unknown property"));
        }
        ReadProperty(target, meta.property(index), it.value(), keyPath);
    }
}

void FormReader::ReadProperty(QObject& target, const QMetaProperty& property,
                              const QJsonValue& value, const QString& path) {
    const QMetaType type = property.metaType();
    if (IsObjectPointer(type)) {
        if (!value.isObject()) {
            FailType(path, QStringLiteral("an object"), value);
        }
        // value<QObject*>() also works when the property is declared as a pointer to a derived
        // class.
        QObject* const part = property.read(&target).value<QObject*>();
        if (part == nullptr) {
            Fail(path, QStringLiteral("there is no object to set"));
        }
        // Sub-objects are read-only pointers to parts the owner made itself;
        // the description only sets their properties, so the same path
        // syntax serves every depth.
        ReadProperties(*part, value, path);
        return;
    }
    if (!property.isWritable()) {
        Fail(path, QStringLiteral("the property is read-only"));
    }
    QVariant converted;
    if (property.isEnumType()) {
        converted = EnumValue(property, value, path);
    } else if (type == QMetaType::fromType<TColor>()) {
        converted = ColorValue(value, path);
    } else if (type == QMetaType::fromType<TNotifyEvent>()) {
        converted = HandlerValue(value, path);
    } else {
        converted = PlainValue(property, value, path);
    }
    // setProperty would add a dynamic property for a misspelt name and only
    // report it in its result; writing through the meta-property we found
    // and checking the result leaves no such hole.
    if (!property.write(&target, converted)) {
        Fail(path, QStringLiteral("the value was refused"));
    }
}

// A flag type takes an array of names whose bits are joined, any other enum a single name.
// Elements worth 1 and 4 give 5, a repeated element changes nothing, and an empty array gives 0.
QVariant FormReader::EnumValue(const QMetaProperty& property, const QJsonValue& value,
                               const QString& path) const {
    const QMetaEnum names = property.enumerator();
    int bits = 0;
    if (names.isFlag()) {
        if (!value.isArray()) {
            FailType(path, QStringLiteral("an array of names"), value);
        }
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            if (!elements[i].isString()) {
                FailType(Element(path, i), QStringLiteral("a name"), elements[i]);
            }
            // keyToValue returns -1 for an unknown key, which could also be a real value, so only
            // ok tells the two apart.
            bool ok = false;
            const int bit = names.keyToValue(elements[i].toString().toUtf8().constData(), &ok);
            if (!ok) {
                Fail(path, QStringLiteral("unknown set element ") + elements[i].toString());
            }
            bits |= bit;
        }
    } else {
        if (!value.isString()) {
            FailType(path, QStringLiteral("a name"), value);
        }
        bool ok = false;
        bits = names.keyToValue(value.toString().toUtf8().constData(), &ok);
        if (!ok) {
            Fail(path, QStringLiteral("unknown enum name ") + value.toString());
        }
    }
    // The names yield a plain int. Converting it to the property's own type here lets a failure
    // name that type.
    QVariant converted(bits);
    if (!converted.convert(property.metaType())) {
        Fail(path, QStringLiteral("cannot hold the value of ") +
                       QString::fromLatin1(property.metaType().name()));
    }
    return converted;
}

QVariant FormReader::HandlerValue(const QJsonValue& value, const QString& path) const {
    if (!value.isString()) {
        FailType(path, QStringLiteral("a handler name"), value);
    }
    const QString name = value.toString();
    const QMetaObject& meta = *form_.metaObject();
    // The lookup compares text, so the signature must be in the normalized form the meta-object
    // stores: OKClick becomes "OKClick(QObject*)".
    const QByteArray signature = QMetaObject::normalizedSignature(
        (name + QStringLiteral("(QObject*)")).toUtf8().constData());
    // Inherited methods have the lower indices: with 40 methods in formBase, 0 to 39 are inherited
    // and the form's own start at 40. An unknown name gives -1, so the same comparison catches it.
    const int index = meta.indexOfMethod(signature.constData());
    // Only the derived form's own methods are handlers; QObject's
    // destroyed(QObject*) has the right shape but is no handler.
    if (index < formBase_.methodCount() || meta.method(index).methodType() == QMetaMethod::Signal ||
        meta.method(index).returnMetaType() != QMetaType::fromType<void>()) {
        Fail(path, QStringLiteral("unknown handler ") + name);
    }
    return QVariant::fromValue(TNotifyEvent(&form_, index));
}

void FormReader::BindField(QObject& component, const QString& path) {
    const QString name = component.objectName();
    const QMetaObject& meta = *form_.metaObject();
    const int index = meta.indexOfProperty(name.toUtf8().constData());
    // As with methods, inherited properties come first, so this refuses both an unknown name (-1)
    // and a property of the base.
    if (index < formBase_.propertyCount()) {
        Fail(path, QStringLiteral("the form has no field ") + name);
    }
    const QMetaProperty field = meta.property(index);
    const QMetaType type = field.metaType();
    // A field may be declared with the component's own class or one of its base classes;
    // inherits() accepts both.
    if (!IsObjectPointer(type) || type.metaObject() == nullptr ||
        !component.metaObject()->inherits(type.metaObject())) {
        Fail(path, QStringLiteral("field %1 of type %2 cannot hold a %3")
                       .arg(name, QString::fromLatin1(type.name()),
                            QString::fromLatin1(component.metaObject()->className())));
    }
    // The variant holds a QObject*, which Qt casts to the field's pointer type while writing. A
    // property that is not writable makes write return false.
    if (!field.write(&form_, QVariant::fromValue(&component))) {
        Fail(path, QStringLiteral("field %1 cannot be written").arg(name));
    }
}

// Catches a field that no component in the description was bound to, before form code uses it. It
// relies on such fields starting as nullptr, and one the form has filled itself passes too.
void FormReader::CheckFieldsBound(const QString& formPath) const {
    const QMetaObject& meta = *form_.metaObject();
    for (int i = formBase_.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty field = meta.property(i);
        if (IsObjectPointer(field.metaType()) && field.read(&form_).value<QObject*>() == nullptr) {
            Fail(Member(formPath, QString::fromLatin1(field.name())),
                 QStringLiteral("field left unbound"));
        }
    }
}
