// A maintenance data folder as a CD holds it: the list database describing
// every data file, the folder layout of each kind of data, archives with the
// level marker, and data files of the listed sizes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "suite/qxsample/sample_common.h"

namespace qxd::sample {

// The date the sample data carries unless told otherwise: 2009/04/01.
VbDate SampleDate();

struct CdSpec {
  std::string dir;  // the data folder (made when missing)

  // The list database: written unless noList; its password is the list
  // password of the installation the data is meant for (ListPassword).
  bool noList = false;
  bool genericList = false;  // "000000.mdb" ("zeph000000.mdb") instead of the customer's own
  long customerNo = 0;
  int edition = 0;
  std::string listPassword;

  unsigned kinds = kAllKinds;

  // Standard revision: qx/標準/qx標準.lzh with the marker entry LLLLYYYY.txt.
  long level = 23;
  long year = 2009;
  bool marker = true;
  int addFolders = 0;  // 追加/00/ .. with a file 基礎単価NN.mdb each (at most 100)

  long unitPriceYear = 2009;                        // 基礎単価/00/<year>年度基礎単価.mdb
  std::vector<std::string> diffNumbers = {"0412"};  // 差分/<number>.lzh
  std::string systemProgram;                        // copied as qx/update/QXU.exe; "" for a placeholder
  bool upDateFolder = false;                        // UpDate/QXU.exe as well
  std::vector<std::string> regions = {"関東"};      // 地区/<name>.mdb
  std::string unlhaDir;                             // its unlha32.exe and unlha32.so go to qx/update/

  VbDate date = SampleDate();  // D000 of every row unless fileDates names the file
  long fileSize = 2048;        // size of each data file (archives hold entries of this size)

  // Further list rows and files, spread over the folders of the chosen kinds.
  long extraRows = 0;
  long extraSize = 64;

  // Per file, by its path in the folder with "/" ("qx/標準/qx標準.lzh"):
  std::map<std::string, VbDate> fileDates;  // the listed date
  std::vector<std::string> truncated;       // on disk shorter than listed
  std::vector<std::string> missing;         // listed, not on disk
  std::vector<std::string> upperCase;       // its name on disk in upper case (the list keeps it)
};

struct CdFile {
  std::string folder;    // relative, "/" separated, ending in "/" ("qx/標準/")
  std::string name;      // as the list gives it
  std::string diskName;  // as it is on disk
  long size = 0;         // as the list gives it
  long diskSize = 0;     // -1 when the file is missing
  VbDate date = 0;
  unsigned kind = 0;
  std::string Path() const { return folder + name; }
};

struct CdResult {
  std::string listPath;  // "" without a list
  std::vector<CdFile> files;
};

// Writes the data folder. Bad options (a hostile region name, a file
// option naming no file) throw std::invalid_argument; failed writes throw
// std::runtime_error or the engine's RuntimeError.
CdResult WriteSampleCd(const CdSpec& spec);

// "qx/標準/" as the list writes it: "qx\標準\".
std::string ListFolderText(const std::string& folder);
// The kind of data a list folder ("\" separated, any case) holds; 0 for none.
unsigned KindOfListFolder(const std::string& listFolder);

}  // namespace qxd::sample
