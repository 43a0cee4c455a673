// EditorPage: the level editor in a web page (editor.html), where files are downloads and
// uploads and the draft lives in the browser's storage.
//
// useEditorPage() gives the editor the page's way to files (EditorFiles): a level saved is
// offered as a download, Open and Add to pack take a file the player uploads, and the kept
// draft is written to the page's writable folder and saved to IndexedDB at once, so a
// reload finds it. Only the web build has an implementation (EditorPage.web.cpp).
#pragma once

namespace app::web {

void useEditorPage();

}  // namespace app::web
