// Reading the game's data files (data/catalogue.json, data/config.json): a file that is not what
// the game was built for stops it before the first frame with one line naming the file and the
// field, rather than playing on with half a catalogue or aborting somewhere inside a scene.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace scenes {

/// A data file that cannot be used as it stands: its text is "<file>: <field>: <problem>".
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The JSON type a field must have.
enum class DataType { String, Number, Integer, Boolean, Array, Object };

struct DataFieldType {
    const char* key;
    DataType type;
};

/// Parses text as a JSON object; throws DataFileError when it is not valid JSON or not an object.
nlohmann::json parseDataObject(const std::string& text, const std::string& file);

/// Checks that each listed field of obj, where present, has its type (an Integer is a whole
/// number, a Number any finite one); throws DataFileError naming `file` and `where.key` otherwise.
/// obj itself must be an object.
void requireTypes(const nlohmann::json& obj, std::initializer_list<DataFieldType> fields, const std::string& file,
                  const std::string& where);

/// The name of a JSON value's type as the messages use it ("a number", "null"...).
std::string describeJsonType(const nlohmann::json& v);

/// Parses configuration text and checks the fields this build knows; throws DataFileError.
nlohmann::json parseConfig(const std::string& text, const std::string& file);

/// data/config.json as a JSON object, read and checked once per run; an empty object when the
/// file is absent. Throws DataFileError when it is there but malformed. Every subsystem that has
/// a section in it reads it from here and checks its fields with requireTypes.
const nlohmann::json& config();

/// Reads and checks every data file the scenes use (the catalogue's drinks and shops, the
/// configuration) so that a malformed one is found before the first frame; throws DataFileError.
void loadDataFiles();

/// The path of data/config.json as the messages name it.
std::string configPath();

}  // namespace scenes
