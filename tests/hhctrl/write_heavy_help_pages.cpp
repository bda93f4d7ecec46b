// Writes the project of a help file whose pages ask more of a viewer than
// help pages do, for chmcmd to compile (valid files, small once
// compressed):
//   1001  a table of 1.5 MB (20 cells a row), beyond the size of a page
//   1002  2,000 tables, each in a cell of the one before (30 KB)
//   1003  a table of 400 KB (40,000 cells), within the size, beyond the work
//   1004  a table with a cell padding of 40,000,000 pixels (100 bytes)
//   1005  a table of 20 rows of 30 cells spanning 9,999 columns (11 KB)
//   1006  200 rows of one cell spanning 9,999 columns (7 KB)
//   1007  1,000 rows of a cell spanning 500 rows (21 KB)
//   1008  a style element of 1,000 rules, the last one left open over
//         1,000 end tags and 1,000 paragraphs (16 KB)
//   1009  the same over 2,000 of each (26 KB)
//   1010  a manual as preformatted text (870 KB)
//   1011  a settings table of 700 rows of 4 cells (130 KB)
//   1012  an office program's export: 150 style rules, 1,500 paragraphs
//         (180 KB)
//   1013  50 pictures of 800 x 600 pixels (about 20 KB each as PNG)
//   1014  80 such pictures, more than a page's pictures may take together
//   10    a page of 1,000 paragraphs with a link to 1001, a small picture, a
//         picture of 4096 x 4096 pixels, and a style sheet of 15,000 rules
//   write_heavy_help_pages <folder>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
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

std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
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

// A picture of 800 x 600 pixels with some detail: squares and specks,
// about 20 KB as PNG.
bool DetailedPicture(const std::filesystem::path& path, int seed) {
  QImage image(800, 600, QImage::Format_RGB32);
  QRandomGenerator random(static_cast<quint32>(seed));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      int v = ((x / 40 + y / 40 + seed) % 2) * 120 + 60;
      if (random.bounded(250) == 0) v = random.bounded(256);
      image.setPixel(x, y, qRgb(v, (v * 3) % 256, 255 - v));
    }
  }
  return image.save(QString::fromStdString(path.string()), "PNG");
}

std::string PictureName(int i) { return "pic" + std::to_string(100 + i).substr(1) + ".png"; }

std::string Pictures(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    body += "<p>Picture " + std::to_string(i) + "</p><p><img src=\"" + PictureName(i) + "\"></p>\n";
  }
  return body;
}

// The pages of ordinary help that ask much of a viewer by their size.
std::string Manual() {
  const std::string line = "The device server keeps its settings in flash; a restart reads them.  ";
  std::string text;
  for (int i = 0; i < 14000; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d  ", i);
    text += number + line.substr(0, 40 + static_cast<std::size_t>(i % 30)) + "\n";
  }
  return "<pre>" + text + "</pre>\n";
}

std::string SettingsTable() {
  std::string rows;
  for (int i = 0; i < 700; ++i) {
    const std::string n = std::to_string(i);
    rows += "<tr><td>Setting_" + n + "</td><td>value " + n + " of the setting</td><td>default " + n +
            " (factory)</td><td>What this setting changes on the device server and when it takes effect, after a "
            "restart.</td></tr>\n";
  }
  return "<table border=\"1\" cellpadding=\"2\"><tr><th>Name</th><th>Value</th><th>Default</th><th>Meaning</th></tr>\n" +
         rows + "</table>\n";
}

std::string OfficeRules() {
  std::string rules = "<style>\n";
  for (int i = 0; i < 150; ++i) {
    char rule[96];
    std::snprintf(rule, sizeof rule, "p.MsoStyle%d {margin:0cm; font-size:11.0pt; color:#%06x}\n", i, i * 997 % 0xffffff);
    rules += rule;
  }
  return rules + "</style>";
}

std::string OfficeParagraphs() {
  std::string body;
  for (int i = 0; i < 1500; ++i) {
    body += "<p class=MsoStyle" + std::to_string(i % 150) + " style=\"margin-left:" + std::to_string(i % 30) +
            "pt\"><span style=\"font-size:10.0pt\">Paragraph " + std::to_string(i) + " of the export.</span></p>\n";
  }
  return body;
}

// A style element whose last rule stays open over tag-like text.
std::string OpenStyle(int tags) {
  return "<style>" + Repeat("p{a:b}", 1000) + "p{" + Repeat("</div>", tags) + Repeat("<p>x", tags) + "</style>";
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
  for (int i = 0; i < 1000; ++i) paragraphs += "<p>line</p>\n";
  bool pictures = true;
  for (int i = 0; i < 80 && pictures; ++i) pictures = DetailedPicture(folder / PictureName(i), i);
  std::string picture_files;
  for (int i = 0; i < 80; ++i) picture_files += PictureName(i) + "\n";
  const bool written = pictures &&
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
      Write(folder / "colspans.htm",
            Page("Spans", "", "<table>" + Repeat("<tr>" + Repeat("<td colspan=9999>a", 30) + "\n", 20) + "</table>")) &&
      Write(folder / "colspan.htm",
            Page("Span", "", "<table>" + Repeat("<tr><td colspan=9999>a</td></tr>\n", 200) + "</table>")) &&
      Write(folder / "rowspan.htm", Page("Rows", "", "<table>" + Repeat("<tr><td rowspan=500>a\n", 1000) + "</table>")) &&
      Write(folder / "openstyle.htm", Page("Style", OpenStyle(1000), "<p>x</p>")) &&
      Write(folder / "openstyle2.htm", Page("Style", OpenStyle(2000), "<p>x</p>")) &&
      Write(folder / "manual.htm", Page("Manual", "", Manual())) &&
      Write(folder / "settings.htm", Page("Settings", "", SettingsTable())) &&
      Write(folder / "office.htm", Page("Export", OfficeRules(), OfficeParagraphs())) &&
      Write(folder / "pictures.htm", Page("Pictures", "", Pictures(50))) &&
      Write(folder / "pictures80.htm", Page("More Pictures", "", Pictures(80))) &&
      Picture(folder / "small.png", 12, 8) && Picture(folder / "huge.png", 4096, 4096) &&
      Write(folder / "heavy.hhp",
            "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=heavy_pages.chm\nDefault topic=start.htm\n"
            "Display compile progress=No\nTitle=Heavy Pages\n\n"
            "[FILES]\nstart.htm\nbig.htm\ndeep.htm\nwide.htm\npadded.htm\ncolspans.htm\ncolspan.htm\nrowspan.htm\n"
            "openstyle.htm\nopenstyle2.htm\nmanual.htm\nsettings.htm\noffice.htm\npictures.htm\npictures80.htm\n"
            "heavy.css\nsmall.png\nhuge.png\n" + picture_files + "\n"
            "[ALIAS]\nIDH_START=start.htm\nIDH_BIG=big.htm\nIDH_DEEP=deep.htm\nIDH_WIDE=wide.htm\nIDH_PADDED=padded.htm\n"
            "IDH_COLSPANS=colspans.htm\nIDH_COLSPAN=colspan.htm\nIDH_ROWSPAN=rowspan.htm\nIDH_OPENSTYLE=openstyle.htm\n"
            "IDH_OPENSTYLE2=openstyle2.htm\nIDH_MANUAL=manual.htm\nIDH_SETTINGS=settings.htm\nIDH_OFFICE=office.htm\n"
            "IDH_PICTURES=pictures.htm\nIDH_PICTURES80=pictures80.htm\n\n"
            "[MAP]\n#define IDH_START 10\n#define IDH_BIG 1001\n#define IDH_DEEP 1002\n#define IDH_WIDE 1003\n"
            "#define IDH_PADDED 1004\n#define IDH_COLSPANS 1005\n#define IDH_COLSPAN 1006\n#define IDH_ROWSPAN 1007\n"
            "#define IDH_OPENSTYLE 1008\n#define IDH_OPENSTYLE2 1009\n#define IDH_MANUAL 1010\n#define IDH_SETTINGS 1011\n"
            "#define IDH_OFFICE 1012\n#define IDH_PICTURES 1013\n#define IDH_PICTURES80 1014\n");
  if (!written) {
    std::fprintf(stderr, "%s: %s cannot be written\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
