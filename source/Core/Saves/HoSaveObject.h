#pragma once

class HoBinaryArchive;
class HoXmlArchive;

// A class whose state goes into save games. Each operation both writes and reads, as the
// archive's mode says, so writer and reader can never drift apart; false ends a binary load
// or save (the file is then unusable). XML reading never fails: missing nodes change nothing.
class HoSaveObject {
public:
    virtual bool serializeBinary(HoBinaryArchive& archive) = 0;
    virtual bool serializeXml(HoXmlArchive& archive) = 0;

protected:
    ~HoSaveObject() = default;
};
