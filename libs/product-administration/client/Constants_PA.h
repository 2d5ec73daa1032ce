// The fixed texts of product administration: registry key and value names, the application's own UPID, the
// resource-location texts, the product-information tag of the QBX flag and the statements that create the
// engine database's tables. Compile-time constants, so they are usable from any static initialiser.
#pragma once

#include <string_view>

namespace OV::PA {

// The registration application's word, once as the name of its registry key and once in folder names.
inline constexpr std::string_view registrationAppKeyName = "Regdesk";
inline constexpr std::string_view registrationAppFolderName = "Regdesk";

// Values of the registration application's key: the engine database's folder, the log file and level.
inline constexpr std::string_view databaseValueName = "Database";
inline constexpr std::string_view logFileValueName = "LogFile";
inline constexpr std::string_view logLevelValueName = "LogLevel";
// Further values of that key; nothing in this program reads them.
inline constexpr std::string_view downloadLocationValueName = "DownloadLocation";
inline constexpr std::string_view hiddenUpdateCountValueName = "hiddenUpdateCount";
inline constexpr std::string_view hiddenUpdateValueName = "hiddenUpdate";
// Key names that nothing in this program reads.
inline constexpr std::string_view containerFileNameKeyName = "ContainerFileName";
inline constexpr std::string_view productNameKeyName = "ProductName";

// The product that every installed product is compatible with for application 11.
inline constexpr std::string_view applicationUPIDText = "569049f8-b2dc-477f-973a-8c8c7a95a43e";

// The product-information element of the QBX flag.
inline constexpr std::string_view qbxEnabledTag = "QBXEnabled";

// Resource locations: the maker's own resources start with the prefix, which queries strip; parts are
// separated by the bar, which becomes the placeholder inside file names made from locations.
inline constexpr std::string_view makerResourcePrefix = "|Orvalis|";
inline constexpr std::string_view locationSeparator = "|";
inline constexpr std::string_view locationSeparatorPlaceholder = "[location-separator]";
// Suffix of the folder holding a product's database resources, and the resource manager's own folder.
inline constexpr std::string_view databaseResourcesSuffix = "_DatabaseResources";
inline constexpr std::string_view ownResourcesFolderName = "OV Resources";

// The engine database's tables, created when missing each time the database is opened: installed versions
// by UPID, resource versions by location and type, and update ids.
inline constexpr std::string_view createInstalledStateTable = "\n"
                                                              "    CREATE TABLE IF NOT EXISTS inst_state (\n"
                                                              "        upid    varchar(36) NOT NULL,\n"
                                                              "        version varchar(16) NOT NULL,\n"
                                                              "        PRIMARY KEY (upid)\n"
                                                              "    );\n";
inline constexpr std::string_view createResourceCacheTable = "\n"
                                                             "    CREATE TABLE IF NOT EXISTS rsrc_cache (\n"
                                                             "        level_1 varchar(64) NOT NULL,\n"
                                                             "        type    varchar(32) NOT NULL,\n"
                                                             "        version varchar(16) NOT NULL,\n"
                                                             "        PRIMARY KEY (level_1, type)\n"
                                                             "    );\n";
inline constexpr std::string_view createUpdateCacheTable = "\n"
                                                           "    CREATE TABLE IF NOT EXISTS upd_cache (\n"
                                                           "        update_id    varchar(32) NOT NULL,\n"
                                                           "        PRIMARY KEY (update_id)\n"
                                                           "    );\n";

} // namespace OV::PA
