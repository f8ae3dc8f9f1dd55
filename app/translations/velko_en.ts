<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ChunkFile</name>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
</context>
<context>
    <name>DocumentText</name>
    <message>
        <source>documents (%1)</source>
        <translation>documents (%1)</translation>
    </message>
</context>
<context>
    <name>Documents</name>
    <message>
        <source>was closed before it had been read</source>
        <translation>was closed before it had been read</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 %2.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>%1: passed over what cannot be read (%2); the rest is read.</source>
        <translation>%1: passed over what cannot be read (%2); the rest is read.</translation>
    </message>
    <message>
        <source>holds more than %1 MiB of text</source>
        <translation>holds more than %1 MiB of text</translation>
    </message>
    <message>
        <source>is not %1: it has no %2</source>
        <translation>is not %1: it has no %2</translation>
    </message>
    <message>
        <source>an EPUB book</source>
        <translation>an EPUB book</translation>
    </message>
    <message>
        <source>an OpenDocument text</source>
        <translation>an OpenDocument text</translation>
    </message>
    <message>
        <source>a Word document</source>
        <translation>a Word document</translation>
    </message>
    <message>
        <source>a zipped FB2 book</source>
        <translation>a zipped FB2 book</translation>
    </message>
    <message>
        <source>a PDF document</source>
        <translation>a PDF document</translation>
    </message>
    <message>
        <source>is a zip archive that holds no document VELKO reads (EPUB, ODT, DOCX or FB2)</source>
        <translation>is a zip archive that holds no document VELKO reads (EPUB, ODT, DOCX or FB2)</translation>
    </message>
    <message>
        <source>is not %1: its content is of another kind</source>
        <translation>is not %1: its content is of another kind</translation>
    </message>
    <message>
        <source>is not a document format VELKO reads</source>
        <translation>is not a document format VELKO reads</translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>cannot be opened: %1</translation>
    </message>
    <message>
        <source>is larger than %1 MiB, the most VELKO reads as a document</source>
        <translation>is larger than %1 MiB, the most VELKO reads as a document</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>is damaged: %1 is not well-formed XML (%2)</source>
        <translation>is damaged: %1 is not well-formed XML (%2)</translation>
    </message>
    <message>
        <source>is damaged: its %1 names no package document</source>
        <translation>is damaged: its %1 names no package document</translation>
    </message>
    <message>
        <source>is damaged: it names %1, which it does not hold</source>
        <translation>is damaged: it names %1, which it does not hold</translation>
    </message>
    <message>
        <source>is locked (DRM): its text is encrypted</source>
        <translation>is locked (DRM): its text is encrypted</translation>
    </message>
    <message>
        <source>is not an FB2 book: it begins with &lt;%1&gt;</source>
        <translation>is not an FB2 book: it begins with &lt;%1&gt;</translation>
    </message>
    <message>
        <source>is not well-formed XML (%1)</source>
        <translation>is not well-formed XML (%1)</translation>
    </message>
    <message>
        <source>is not an FB2 book: it is empty</source>
        <translation>is not an FB2 book: it is empty</translation>
    </message>
    <message>
        <source>holds a book that cannot be read: </source>
        <translation>holds a book that cannot be read: </translation>
    </message>
    <message>
        <source>is not a zipped FB2 book: it holds no .fb2 file</source>
        <translation>is not a zipped FB2 book: it holds no .fb2 file</translation>
    </message>
    <message>
        <source>is not an HTML document</source>
        <translation>is not an HTML document</translation>
    </message>
    <message>
        <source>cannot be read as Markdown</source>
        <translation>cannot be read as Markdown</translation>
    </message>
    <message>
        <source>is damaged or is not a PDF document</source>
        <translation>is damaged or is not a PDF document</translation>
    </message>
    <message>
        <source>is encrypted: it opens only with a password</source>
        <translation>is encrypted: it opens only with a password</translation>
    </message>
    <message>
        <source>has no text to read: it may be scanned images</source>
        <translation>has no text to read: it may be scanned images</translation>
    </message>
    <message>
        <source>is not a zip archive</source>
        <translation>is not a zip archive</translation>
    </message>
    <message>
        <source>is a damaged zip archive (%1)</source>
        <translation>is a damaged zip archive (%1)</translation>
    </message>
    <message>
        <source>lists more than %1 entries</source>
        <translation>lists more than %1 entries</translation>
    </message>
    <message>
        <source>is damaged: it has no %1</source>
        <translation>is damaged: it has no %1</translation>
    </message>
    <message>
        <source>is damaged: its entry %1 cannot be read</source>
        <translation>is damaged: its entry %1 cannot be read</translation>
    </message>
    <message>
        <source>is encrypted: its entry %1 needs a password</source>
        <translation>is encrypted: its entry %1 needs a password</translation>
    </message>
    <message>
        <source>is too large: its entries unpack to more than %1 in all</source>
        <translation>is too large: its entries unpack to more than %1 in all</translation>
    </message>
    <message>
        <source>is too large: its entry %1 unpacks to more than %2</source>
        <translation>is too large: its entry %1 unpacks to more than %2</translation>
    </message>
    <message>
        <source>is damaged: its entry %1 cannot be unpacked (%2)</source>
        <translation>is damaged: its entry %1 cannot be unpacked (%2)</translation>
    </message>
    <message>
        <source>is too large: its entry %1 declares entities that expand to more than %2 in all</source>
        <translation>is too large: its entry %1 declares entities that expand to more than %2 in all</translation>
    </message>
</context>
<context>
    <name>FileReading</name>
    <message>
        <source>The file is not UTF-16 text throughout.</source>
        <translation>The file is not UTF-16 text throughout.</translation>
    </message>
</context>
<context>
    <name>FileReplace</name>
    <message>
        <source>%1 cannot be made</source>
        <translation>%1 cannot be made</translation>
    </message>
</context>
<context>
    <name>GlobalKeyDialog</name>
    <message>
        <source>Global key</source>
        <translation>Global key</translation>
    </message>
    <message>
        <source>&amp;Key that reads the selection of any program:</source>
        <translation>&amp;Key that reads the selection of any program:</translation>
    </message>
    <message>
        <source>Press the new key here, as Ctrl+Alt+S. Tab goes on to the buttons.</source>
        <translation>Press the new key here, as Ctrl+Alt+S. Tab goes on to the buttons.</translation>
    </message>
    <message>
        <source>&amp;No key</source>
        <translation>&amp;No key</translation>
    </message>
    <message>
        <source>The selection is then read from the tray alone.</source>
        <translation>The selection is then read from the tray alone.</translation>
    </message>
</context>
<context>
    <name>KeyCaptureBox</name>
    <message>
        <source>No key</source>
        <translation>No key</translation>
    </message>
</context>
<context>
    <name>LanguageTable</name>
    <message>
        <source>(en) English</source>
        <translation>(en) English</translation>
    </message>
    <message>
        <source>(en-us) American Englis</source>
        <translation>(en-us) American English</translation>
    </message>
    <message>
        <source>(en-us) American English</source>
        <translation>(en-us) American English</translation>
    </message>
    <message>
        <source>(eo) Esperanato</source>
        <translation>(eo) Esperanto</translation>
    </message>
    <message>
        <source>(eo) Esperanto</source>
        <translation>(eo) Esperanto</translation>
    </message>
    <message>
        <source>(af) Afrikaans</source>
        <translation>(af) Afrikaans</translation>
    </message>
    <message>
        <source>(bs) Bosnian</source>
        <translation>(bs) Bosnian</translation>
    </message>
    <message>
        <source>(ca) Catalan:</source>
        <translation>(ca) Catalan</translation>
    </message>
    <message>
        <source>(ca) Catalan</source>
        <translation>(ca) Catalan</translation>
    </message>
    <message>
        <source>(zh) Chinese(PinYin)</source>
        <translation>(zh) Chinese (Pinyin)</translation>
    </message>
    <message>
        <source>(hr) Croatian</source>
        <translation>(hr) Croatian</translation>
    </message>
    <message>
        <source>(cs) Czech</source>
        <translation>(cs) Czech</translation>
    </message>
    <message>
        <source>(nl) Dutch</source>
        <translation>(nl) Dutch</translation>
    </message>
    <message>
        <source>(fi) Finnish</source>
        <translation>(fi) Finnish</translation>
    </message>
    <message>
        <source>(fr) French</source>
        <translation>(fr) French</translation>
    </message>
    <message>
        <source>(de) German</source>
        <translation>(de) German</translation>
    </message>
    <message>
        <source>(hu) Hungarian</source>
        <translation>(hu) Hungarian</translation>
    </message>
    <message>
        <source>(is) Icelandic</source>
        <translation>(is) Icelandic</translation>
    </message>
    <message>
        <source>(id) Indonesian</source>
        <translation>(id) Indonesian</translation>
    </message>
    <message>
        <source>(it)Italian</source>
        <translation>(it) Italian</translation>
    </message>
    <message>
        <source>(it) Italian</source>
        <translation>(it) Italian</translation>
    </message>
    <message>
        <source>(ku) Kurdish</source>
        <translation>(ku) Kurdish</translation>
    </message>
    <message>
        <source>(la) Latin</source>
        <translation>(la) Latin</translation>
    </message>
    <message>
        <source>(lv) Latvia</source>
        <translation>(lv) Latvian</translation>
    </message>
    <message>
        <source>(lv) Latvian</source>
        <translation>(lv) Latvian</translation>
    </message>
    <message>
        <source>(jbo) Lojban</source>
        <translation>(jbo) Lojban</translation>
    </message>
    <message>
        <source>(no) Norwegian</source>
        <translation>(no) Norwegian</translation>
    </message>
    <message>
        <source>(pl) Polish</source>
        <translation>(pl) Polish</translation>
    </message>
    <message>
        <source>(pt) Portuguese - Brazil</source>
        <translation>(pt) Portuguese - Brazil</translation>
    </message>
    <message>
        <source>(pt-pt) Portuguese - European</source>
        <translation>(pt-pt) Portuguese - European</translation>
    </message>
    <message>
        <source>(ro) Romanian</source>
        <translation>(ro) Romanian</translation>
    </message>
    <message>
        <source>(sr) Serbian</source>
        <translation>(sr) Serbian</translation>
    </message>
    <message>
        <source>(sk) Slovak</source>
        <translation>(sk) Slovak</translation>
    </message>
    <message>
        <source>(es) Spanish</source>
        <translation>(es) Spanish</translation>
    </message>
    <message>
        <source>(es-la) Spanish - Latin America</source>
        <translation>(es-la) Spanish - Latin America</translation>
    </message>
    <message>
        <source>(sv) Swedish</source>
        <translation>(sv) Swedish</translation>
    </message>
    <message>
        <source>(sw) Swahili</source>
        <translation>(sw) Swahili</translation>
    </message>
    <message>
        <source>(tr) Turkish</source>
        <translation>(tr) Turkish</translation>
    </message>
    <message>
        <source>(vi) Viatnamese</source>
        <translation>(vi) Vietnamese</translation>
    </message>
    <message>
        <source>(cy) Welsh</source>
        <translation>(cy) Welsh</translation>
    </message>
</context>
<context>
    <name>PronunciationDialog</name>
    <message>
        <source>Pronunciation</source>
        <translation>Pronunciation</translation>
    </message>
    <message>
        <source>Lines left out of the rules file: %1</source>
        <translation>Lines left out of the rules file: %1</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Rules</translation>
    </message>
    <message>
        <source>The rules, applied in this order: a voice&apos;s own before those for every voice</source>
        <translation>The rules, applied in this order: a voice&apos;s own before those for every voice</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Spoken</source>
        <translation>Spoken</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Case</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>What the text holds: a word, letters, or a regular expression</source>
        <translation>What the text holds: a word, letters, or a regular expression</translation>
    </message>
    <message>
        <source>What is said in its place; in a pattern \1 to \9 are its groups</source>
        <translation>What is said in its place; in a pattern \1 to \9 are its groups</translation>
    </message>
    <message>
        <source>Where the written form matches</source>
        <translation>Where the written form matches</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Whole word</translation>
    </message>
    <message>
        <source>Anywhere</source>
        <translation>Anywhere</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Pattern</translation>
    </message>
    <message>
        <source>&amp;Match case</source>
        <translation>&amp;Match case</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Only where the text has the same capitals</source>
        <translation>Only where the text has the same capitals</translation>
    </message>
    <message>
        <source>A voice code such as eo, or empty for every voice</source>
        <translation>A voice code such as eo, or empty for every voice</translation>
    </message>
    <message>
        <source>every voice</source>
        <translation>every voice</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Example</translation>
    </message>
    <message>
        <source>A text that Try speaks; empty: the written form</source>
        <translation>A text that Try speaks; empty: the written form</translation>
    </message>
    <message>
        <source>&amp;Written:</source>
        <translation>&amp;Written:</translation>
    </message>
    <message>
        <source>&amp;Spoken:</source>
        <translation>&amp;Spoken:</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>&amp;Kind:</translation>
    </message>
    <message>
        <source>&amp;Voice:</source>
        <translation>&amp;Voice:</translation>
    </message>
    <message>
        <source>E&amp;xample:</source>
        <translation>E&amp;xample:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Adds the rule of the fields after the others</source>
        <translation>Adds the rule of the fields after the others</translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation>C&amp;hange</translation>
    </message>
    <message>
        <source>Puts the rule of the fields in place of the chosen one</source>
        <translation>Puts the rule of the fields in place of the chosen one</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>Removes the chosen rule</source>
        <translation>Removes the chosen rule</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>Move &amp;up</translation>
    </message>
    <message>
        <source>Moves the chosen rule before the one above it</source>
        <translation>Moves the chosen rule before the one above it</translation>
    </message>
    <message>
        <source>Move d&amp;own</source>
        <translation>Move d&amp;own</translation>
    </message>
    <message>
        <source>Moves the chosen rule after the one below it</source>
        <translation>Moves the chosen rule after the one below it</translation>
    </message>
    <message>
        <source>&amp;Try</source>
        <translation>&amp;Try</translation>
    </message>
    <message>
        <source>Speaks the example as written, then as the rule says it</source>
        <translation>Speaks the example as written, then as the rule says it</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Import…</translation>
    </message>
    <message>
        <source>Adds the rules of a file</source>
        <translation>Adds the rules of a file</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Export…</translation>
    </message>
    <message>
        <source>Writes the rules to a file</source>
        <translation>Writes the rules to a file</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Any case</source>
        <translation>Any case</translation>
    </message>
    <message>
        <source>A voice code has no spaces.</source>
        <translation>A voice code has no spaces.</translation>
    </message>
    <message>
        <source>The rule cannot be used. %1</source>
        <translation>The rule cannot be used. %1</translation>
    </message>
    <message>
        <source>Rule %1 added: %2</source>
        <translation>Rule %1 added: %2</translation>
    </message>
    <message>
        <source>No rule is chosen.</source>
        <translation>No rule is chosen.</translation>
    </message>
    <message>
        <source>Rule %1 changed: %2</source>
        <translation>Rule %1 changed: %2</translation>
    </message>
    <message>
        <source>Rule removed: %1</source>
        <translation>Rule removed: %1</translation>
    </message>
    <message>
        <source>Rule %1 of %2: %3</source>
        <translation>Rule %1 of %2: %3</translation>
    </message>
    <message>
        <source>Pronunciation rules (*.txt)</source>
        <translation>Pronunciation rules (*.txt)</translation>
    </message>
    <message>
        <source>Lines left out: %1</source>
        <translation>Lines left out: %1</translation>
    </message>
    <message>
        <source>Export the rules</source>
        <translation>Export the rules</translation>
    </message>
    <message>
        <source>Pronunciation rules</source>
        <translation>Pronunciation rules</translation>
    </message>
    <message>
        <source>Rules imported: %1.</source>
        <translation>Rules imported: %1.</translation>
    </message>
    <message>
        <source>Rules exported: %1.</source>
        <translation>Rules exported: %1.</translation>
    </message>
</context>
<context>
    <name>PronunciationRules</name>
    <message>
        <source>The written form is empty.</source>
        <translation>The written form is empty.</translation>
    </message>
    <message>
        <source>The written form may not begin with &quot;#&quot;, which marks a comment in the file (as a pattern, write &quot;\#&quot;).</source>
        <translation>The written form may not begin with &quot;#&quot;, which marks a comment in the file (as a pattern, write &quot;\#&quot;).</translation>
    </message>
    <message>
        <source>A rule may not hold a tab or a line break.</source>
        <translation>A rule may not hold a tab or a line break.</translation>
    </message>
    <message>
        <source>The pattern does not compile: %1 (at character %2).</source>
        <translation>The pattern does not compile: %1 (at character %2).</translation>
    </message>
    <message>
        <source>The pattern matches an empty text: it would be said everywhere.</source>
        <translation>The pattern matches an empty text: it would be said everywhere.</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ReadingBus</name>
    <message>
        <source>not an absolute path: %1</source>
        <translation>not an absolute path: %1</translation>
    </message>
    <message>
        <source>the object %1 is taken</source>
        <translation>the object %1 is taken</translation>
    </message>
    <message>
        <source>VELKO runs but does not offer %1 on the session bus</source>
        <translation>VELKO runs but does not offer %1 on the session bus</translation>
    </message>
    <message>
        <source>another program has the name %1</source>
        <translation>another program has the name %1</translation>
    </message>
</context>
<context>
    <name>ReadingSession</name>
    <message>
        <source>language:</source>
        <translation>language:</translation>
    </message>
    <message>
        <source>pitch:</source>
        <translation>pitch:</translation>
    </message>
    <message>
        <source>speed:</source>
        <translation>speed:</translation>
    </message>
    <message>
        <source>The document names no language: %1 reads it.</source>
        <translation>The document names no language: %1 reads it.</translation>
    </message>
    <message>
        <source>The document&apos;s language, %1, has no voice here: %2 reads it.</source>
        <translation>The document&apos;s language, %1, has no voice here: %2 reads it.</translation>
    </message>
</context>
<context>
    <name>RulesFile</name>
    <message>
        <source>a rule is written, a tab and spoken, then up to three fields more</source>
        <translation>a rule is written, a tab and spoken, then up to three fields more</translation>
    </message>
    <message>
        <source>the kind &quot;%1&quot; is none of word, anywhere, pattern</source>
        <translation>the kind &quot;%1&quot; is none of word, anywhere, pattern</translation>
    </message>
    <message>
        <source>the case &quot;%1&quot; is neither case nor nocase</source>
        <translation>the case &quot;%1&quot; is neither case nor nocase</translation>
    </message>
    <message>
        <source>the voice &quot;%1&quot; is not a voice code</source>
        <translation>the voice &quot;%1&quot; is not a voice code</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>it is not UTF-8 text</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
</context>
<context>
    <name>SavedSettings</name>
    <message>
        <source>%1 cannot be written</source>
        <translation>%1 cannot be written</translation>
    </message>
</context>
<context>
    <name>SoundFileWriter</name>
    <message>
        <source>the file is not ready for sound</source>
        <translation>the file is not ready for sound</translation>
    </message>
    <message>
        <source>the file holds no sound</source>
        <translation>the file holds no sound</translation>
    </message>
    <message>
        <source>not enough space on %1</source>
        <translation>not enough space on %1</translation>
    </message>
    <message>
        <source>its tags could not be written</source>
        <translation>its tags could not be written</translation>
    </message>
</context>
<context>
    <name>SoundFormat</name>
    <message>
        <source>Unknown sound format for %1: the name must end in .wav, .flac, .ogg, .opus or .mp3</source>
        <translation>Unknown sound format for %1: the name must end in .wav, .flac, .ogg, .opus or .mp3</translation>
    </message>
</context>
<context>
    <name>SpeechExport</name>
    <message>
        <source>Nothing in the text makes a sound.</source>
        <translation>Nothing in the text makes a sound.</translation>
    </message>
    <message>
        <source>The synthesizer ended with signal %1 (%2) while speaking &quot;%3&quot;.</source>
        <translation>The synthesizer ended with signal %1 (%2) while speaking &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>The synthesizer gave one piece %1 Hz, %2 channels and another %3 Hz, %4 channels; a sound file has one format.</source>
        <translation>The synthesizer gave one piece %1 Hz, %2 channels and another %3 Hz, %4 channels; a sound file has one format.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s sound for &quot;%1&quot; came garbled.</source>
        <translation>The synthesizer&apos;s sound for &quot;%1&quot; came garbled.</translation>
    </message>
    <message>
        <source>The synthesizer ended before it had spoken &quot;%1&quot;.</source>
        <translation>The synthesizer ended before it had spoken &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The synthesizer gave nothing for &quot;%1&quot; in %2 seconds.</source>
        <translation>The synthesizer gave nothing for &quot;%1&quot; in %2 seconds.</translation>
    </message>
</context>
<context>
    <name>SynthWorkers</name>
    <message>
        <source>The voice program %1 cannot run: %2</source>
        <translation>The voice program %1 cannot run: %2</translation>
    </message>
</context>
<context>
    <name>VelkoCommandLine</name>
    <message>
        <source>Reads text aloud. With an option, hands the request to the VELKO that runs (or starts it) and returns at once.</source>
        <translation>Reads text aloud. With an option, hands the request to the VELKO that runs (or starts it) and returns at once.</translation>
    </message>
    <message>
        <source>Reads TEXT from its top, put in the box as Paste puts it.</source>
        <translation>Reads TEXT from its top, put in the box as Paste puts it.</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>Opens FILE (a text file or a document) as File opens it, and reads it.</source>
        <translation>Opens FILE (a text file or a document) as File opens it, and reads it.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Pauses the reading.</source>
        <translation>Pauses the reading.</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--speak, --read and --pause are given one at a time</source>
        <translation>--speak, --read and --pause are given one at a time</translation>
    </message>
    <message>
        <source>--read needs a file</source>
        <translation>--read needs a file</translation>
    </message>
</context>
<context>
    <name>WavStream</name>
    <message>
        <source>no sound data in the first %1 bytes</source>
        <translation>no sound data in the first %1 bytes</translation>
    </message>
    <message>
        <source>the output is not a WAV stream</source>
        <translation>the output is not a WAV stream</translation>
    </message>
    <message>
        <source>the WAV stream has no format before its data</source>
        <translation>the WAV stream has no format before its data</translation>
    </message>
    <message>
        <source>a WAV header chunk is too large</source>
        <translation>a WAV header chunk is too large</translation>
    </message>
    <message>
        <source>the WAV format chunk is too short</source>
        <translation>the WAV format chunk is too short</translation>
    </message>
    <message>
        <source>the WAV stream is not 16-bit PCM</source>
        <translation>the WAV stream is not 16-bit PCM</translation>
    </message>
    <message>
        <source>the WAV stream has %1 channels at %2 Hz</source>
        <translation>the WAV stream has %1 channels at %2 Hz</translation>
    </message>
</context>
<context>
    <name>velkoForm</name>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Speak[Screen] </source>
        <translation>Speak[Screen] </translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Speak[File] </source>
        <translation>Speak[File] </translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>size</source>
        <translation>size</translation>
    </message>
    <message>
        <source>pitch</source>
        <translation>pitch</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Exit (&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>&amp;Find…</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>F&amp;orward</translation>
    </message>
    <message>
        <source>backward</source>
        <translation>&amp;Backward</translation>
    </message>
    <message>
        <source>&amp;Audio</source>
        <translation>&amp;Audio</translation>
    </message>
    <message>
        <source>Save speech as…</source>
        <comment>menu item</comment>
        <translation>&amp;Save speech as…</translation>
    </message>
    <message>
        <source>Text to read</source>
        <translation>Text to read</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Command line</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Loads the next part of the file.</source>
        <translation>Loads the next part of the file.</translation>
    </message>
    <message>
        <source>Bytes left</source>
        <translation>Bytes left</translation>
    </message>
    <message>
        <source>teksto(*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Save speech as…</source>
        <comment>dialog title</comment>
        <translation>Save speech as…</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Saving the speech as %1</source>
        <translation>Saving the speech as %1</translation>
    </message>
    <message>
        <source>Enter a word to seach for</source>
        <translation>Enter a word to search for</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>running</source>
        <translation>VELKO is already running.</translation>
    </message>
    <message>
        <source>Screen &amp;reader in use</source>
        <translation>Screen &amp;reader in use</translation>
    </message>
    <message>
        <source>Speak &amp;typed keys</source>
        <translation>Speak &amp;typed keys</translation>
    </message>
    <message>
        <source>&amp;Follow each word</source>
        <translation>&amp;Follow each word</translation>
    </message>
    <message>
        <source>The text to read aloud.</source>
        <translation>The text to read aloud.</translation>
    </message>
    <message>
        <source>Replaces the text with the clipboard&apos;s, ĉ written as cx.</source>
        <translation>Replaces the text with the clipboard&apos;s, ĉ written as cx.</translation>
    </message>
    <message>
        <source>Reads aloud from the caret; while reading, skips a sentence. Keys: F5, Ctrl+Enter.</source>
        <translation>Reads aloud from the caret; while reading, skips a sentence. Keys: F5, Ctrl+Enter.</translation>
    </message>
    <message>
        <source>Opens a text file.</source>
        <translation>Opens a text file.</translation>
    </message>
    <message>
        <source>Typed keys are spoken. Enter loads the file named here.</source>
        <translation>Typed keys are spoken. Enter loads the file named here.</translation>
    </message>
    <message>
        <source>Reads the whole file aloud.</source>
        <translation>Reads the whole file aloud.</translation>
    </message>
    <message>
        <source>Stops the reading; Speak goes on from there. Key: Esc.</source>
        <translation>Stops the reading; Speak goes on from there. Key: Esc.</translation>
    </message>
    <message>
        <source>Characters in the text.</source>
        <translation>Characters in the text.</translation>
    </message>
    <message>
        <source>The last piece&apos;s command. Enter runs it.</source>
        <translation>The last piece&apos;s command. Enter runs it.</translation>
    </message>
    <message>
        <source>0 to 99.</source>
        <translation>0 to 99.</translation>
    </message>
    <message>
        <source>100 to 250 words a minute.</source>
        <translation>100 to 250 words a minute.</translation>
    </message>
    <message>
        <source>Bytes of the file not loaded yet.</source>
        <translation>Bytes of the file not loaded yet.</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Reading finished</source>
        <translation>Reading finished</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>Voice: %1</source>
        <translation>Voice: %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Chapters…</source>
        <translation>&amp;Chapters…</translation>
    </message>
    <message>
        <source>From the &amp;beginning</source>
        <translation>From the &amp;beginning</translation>
    </message>
    <message>
        <source>The document is still being read.</source>
        <translation>The document is still being read.</translation>
    </message>
    <message>
        <source>Chapters come with a document: open one with File.</source>
        <translation>Chapters come with a document: open one with File.</translation>
    </message>
    <message>
        <source>This document has no chapters.</source>
        <translation>This document has no chapters.</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Chapters</translation>
    </message>
    <message>
        <source>From the beginning</source>
        <translation>From the beginning</translation>
    </message>
    <message>
        <source>Continued from part %1. Ctrl+B: from the beginning.</source>
        <translation>Continued from part %1. Ctrl+B: from the beginning.</translation>
    </message>
    <message>
        <source>Speak[File] reads text files: a document is read with Speak[Screen].</source>
        <translation>Speak[File] reads text files: a document is read with Speak[Screen].</translation>
    </message>
    <message>
        <source>Save &amp;chapters as…</source>
        <translation>Save &amp;chapters as…</translation>
    </message>
    <message>
        <source>Save chapters as…</source>
        <comment>dialog title</comment>
        <translation>Save chapters as…</translation>
    </message>
    <message>
        <source>&amp;Automatic</source>
        <translation>&amp;Automatic</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Reading: %1</source>
        <translation>Reading: %1</translation>
    </message>
    <message>
        <source>Saving: %1 %</source>
        <translation>Saving: %1 %</translation>
    </message>
    <message>
        <source>Saved the selection to %1</source>
        <translation>Saved the selection to %1</translation>
    </message>
    <message>
        <source>Places are not kept: %1</source>
        <translation>Places are not kept: %1</translation>
    </message>
    <message>
        <source>Settings are not kept: %1</source>
        <translation>Settings are not kept: %1</translation>
    </message>
    <message>
        <source>&amp;Pronunciation…</source>
        <translation>&amp;Pronunciation…</translation>
    </message>
    <message>
        <source>No sound (%1): the reading stopped here.</source>
        <translation>No sound (%1): the reading stopped here.</translation>
    </message>
    <message>
        <source>Selection only</source>
        <translation>Selection only</translation>
    </message>
    <message>
        <source>Selected characters: %1. Ticked, they alone are saved; unticked, the whole text.</source>
        <translation>Selected characters: %1. Ticked, they alone are saved; unticked, the whole text.</translation>
    </message>
    <message>
        <source>Nothing is selected: the whole text is saved.</source>
        <translation>Nothing is selected: the whole text is saved.</translation>
    </message>
    <message>
        <source>Global &amp;key…</source>
        <translation>Global &amp;key…</translation>
    </message>
    <message>
        <source>Keep in the tray when &amp;window closes</source>
        <translation>Keep in the tray when &amp;window closes</translation>
    </message>
    <message>
        <source>&amp;Read the selection</source>
        <translation>&amp;Read the selection</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Show VELKO</source>
        <translation>&amp;Show VELKO</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Another program holds the key %1, so it cannot read the selection. Choose another key in Audio &gt; Global key…</source>
        <translation>Another program holds the key %1, so it cannot read the selection. Choose another key in Audio &gt; Global key…</translation>
    </message>
    <message>
        <source>The keyboard has no key %1.</source>
        <translation>The keyboard has no key %1.</translation>
    </message>
    <message>
        <source>No X server: the global key does not work.</source>
        <translation>No X server: the global key does not work.</translation>
    </message>
    <message>
        <source>Nothing is selected.</source>
        <translation>Nothing is selected.</translation>
    </message>
    <message>
        <source>Global key: %1</source>
        <translation>Global key: %1</translation>
    </message>
    <message>
        <source>No global key</source>
        <translation>No global key</translation>
    </message>
    <message>
        <source>Read the selection</source>
        <translation>Read the selection</translation>
    </message>
    <message>
        <source>The desktop did not give the key %1, so it cannot read the selection. Choose a key in Audio &gt; Global key… to ask again.</source>
        <translation>The desktop did not give the key %1, so it cannot read the selection. Choose a key in Audio &gt; Global key… to ask again.</translation>
    </message>
    <message>
        <source>The desktop cannot take the key %1.</source>
        <translation>The desktop cannot take the key %1.</translation>
    </message>
    <message>
        <source>The desktop offers no global shortcuts: the global key does not work.</source>
        <translation>The desktop offers no global shortcuts: the global key does not work.</translation>
    </message>
</context>
</TS>
