#pragma once
// Errors carry the message text the user sees; the program shows it in a
// message box at the one place that starts the failing command.
#include <QString>
#include <stdexcept>

class EDiagramError : public std::runtime_error {
public:
    explicit EDiagramError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Stream reading and writing errors ("Invalid property value", "%s on line %d", ...).
class EReadError : public EDiagramError {
    using EDiagramError::EDiagramError;
};

// Component naming and class lookup errors.
class EComponentError : public EDiagramError {
    using EDiagramError::EDiagramError;
};

// Files that cannot be opened or created.
class EFileError : public EDiagramError {
    using EDiagramError::EDiagramError;
};

class EConvertError : public EDiagramError {
    using EDiagramError::EDiagramError;
};
