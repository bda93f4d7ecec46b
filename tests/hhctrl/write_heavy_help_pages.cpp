// Writes the project of a help file whose pages ask more of a viewer than
// help pages do, for chmcmd to compile (valid files, small once
// compressed):
//   1001  a table of 1.5 MB (20 cells a row), beyond the size of a page
//   1002  2,000 tables, each in a cell of the one before (30 KB)
//   1003  a table of 400 KB (40,000 cells), within the size, beyond the work
//   1004  a table with a cell padding of 40,000,000 pixels (100 bytes)
//   10    a page of 40 paragraphs with a link to 1001, a small picture, a
//         picture of 4096 x 4096 pixels, and a style sheet of 15,000 rules
//   write_heavy_help_pages <folder>
#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Table(std::size_t rows, std::size_t cells_a_row) {
  std::string row = "<tr>";
  for (std::size_t i = 0; i < cells_a_row; ++i) row += "<td>x</td>";
  row += "</tr>\n";
  std::string table = "<table border=\"1\">\n";
  table.reserve(table.size() + rows * row.size() + 10);
  for (std::size_t i = 0; i < rows; ++i) table += row;
  return table + "</table>\n";
}

std::string NestedTables(int depth) {
  std::string html;
  for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
  html += "x";
  for (int i = 0; i < depth; ++i) html += "</td></tr></table>";
  return html;
}

std::string Page(const std::string& title, const std::string& head, const std::string& body) {
  return "<html><head><title>" + title + "</title>" + head + "</head><body>\n" + body + "</body></html>\n";
}

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool Picture(const std::filesystem::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor("#3366cc"));
  return image.save(QString::fromStdString(path.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  std::string rules;
  for (int i = 0; i < 15000; ++i) rules += "*{color:#f00}\n";
  std::string paragraphs;
  for (int i = 0; i < 36; ++i) paragraphs += "<p>line</p>\n";
  const bool written =
      Write(folder / "big.htm", Page("Big Table", "", Table(7500, 20))) &&
      Write(folder / "deep.htm", Page("Deep Tables", "", NestedTables(2000))) &&
      Write(folder / "wide.htm", Page("Wide Table", "", Table(2000, 20))) &&
      Write(folder / "padded.htm",
            Page("Padded", "", "<table cellpadding=\"40000000\"><tr><td>x</td></tr></table>\n")) &&
      Write(folder / "heavy.css", rules) &&
      Write(folder / "start.htm",
            Page("Start", "<link rel=\"stylesheet\" type=\"text/css\" href=\"heavy.css\">",
                 "<p id=\"text\">Start</p><p><img src=\"small.png\"> <img src=\"huge.png\"></p>"
                 "<p><a href=\"big.htm\">big</a></p>\n" + paragraphs)) &&
      Picture(folder / "small.png", 12, 8) && Picture(folder / "huge.png", 4096, 4096) &&
      Write(folder / "heavy.hhp",
            "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=heavy_pages.chm\nDefault topic=start.htm\n"
            "Display compile progress=No\nTitle=Heavy Pages\n\n"
            "[FILES]\nstart.htm\nbig.htm\ndeep.htm\nwide.htm\npadded.htm\nheavy.css\nsmall.png\nhuge.png\n\n"
            "[ALIAS]\nIDH_START=start.htm\nIDH_BIG=big.htm\nIDH_DEEP=deep.htm\nIDH_WIDE=wide.htm\nIDH_PADDED=padded.htm\n\n"
            "[MAP]\n#define IDH_START 10\n#define IDH_BIG 1001\n#define IDH_DEEP 1002\n#define IDH_WIDE 1003\n"
            "#define IDH_PADDED 1004\n");
  if (!written) {
    std::fprintf(stderr, "%s: %s cannot be written\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
