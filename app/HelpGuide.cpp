// The program's own guide, bundled so there is help without the help file.
#include "app/HelpWindow.h"

// Serves the bundled guide as a single HTML page held in a string literal. THelpBrowser calls this
// for addresses of its "guide" scheme and removes the leading slash first, so "guide:/index.html"
// arrives here as "index.html". The links at the top of the page jump to named anchors further
// down, so a section's anchor name and the link to it must be changed together.
QByteArray GuidePage(const QString& name)
{
    // The match is exact and case-sensitive: "Index.html" gets the empty answer, which the browser
    // turns into a resource not found.
    if (name != QLatin1String("index.html"))
        return {};
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the guide's text must not contain that pair. The browser decodes these bytes as UTF-8.
    return QByteArrayLiteral(R"(<html><head><title>Quillmap guide</title></head><body>
<h1>Quillmap guide</h1>
<p>Quillmap draws flowcharts, circuit diagrams and similar drawings.
<a href="#draw">Drawing</a> &middot; <a href="#connect">Connecting</a> &middot;
<a href="#text">Text</a> &middot; <a href="#style">Style</a> &middot;
<a href="#files">Files</a> &middot; <a href="#print">Printing and export</a></p>

<h2><a name="draw"></a>Drawing shapes</h2>
<p>Pick a shape by its category (Flowchart, Electric, Lines and so on), then drag
out its rectangle on the drawing, or click once for its usual size. Drag a
shape to move it. Drag one of its square handles to resize it, and its round
handle to turn it; turning snaps to steps of 5 degrees. Every step can be
undone with Ctrl+Z and redone with Shift+Ctrl+Z.</p>

<h2><a name="connect"></a>Connecting shapes</h2>
<p>Shapes show their link points as small crosses. Draw a line from one link
point to another: its ends attach to those points and stay attached when the
shapes are moved, resized or turned. Electric symbols have their pins as link
points, so a circuit stays wired while you arrange it.</p>

<h2><a name="text"></a>Text</h2>
<p>Select a shape and press F2 to type its text. Enter starts a new line,
Ctrl+Enter applies the text and Escape cancels. The text of an electric symbol
sits under it, or above it when the symbol's text side is set so, and stays
upright when the symbol is turned.</p>

<h2><a name="style"></a>Style</h2>
<p>Shapes and lines take fill and line colours, gradients, shadows, pen styles
and widths, fonts and arrowheads from the Object menu, the tool bars and the
menu a right click opens. Several selected objects are styled together.</p>

<h2><a name="files"></a>Files</h2>
<p>New, Open and Save are in the File menu (Ctrl+N, Ctrl+F11 or Ctrl+O, Ctrl+S). Diagrams
are saved as readable <i>.dgr</i> text files. The status bar shows
"Modified" while there are unsaved changes.</p>

<h2><a name="print"></a>Printing and export</h2>
<p>Print spreads the drawing over as many pages as it needs; Print Preview
shows those pages first. Copying the drawing as an image puts a picture of it
on the clipboard for other programs. From the command line,
<i>quillmap --export OUT.dgr IN</i> rewrites a diagram file without opening a
window.</p>
</body></html>
)");
}
