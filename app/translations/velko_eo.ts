<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="eo">
<context>
    <name>ChunkFile</name>
    <message>
        <source>not a regular file</source>
        <translation>ne ordinara dosiero</translation>
    </message>
</context>
<context>
    <name>DocumentText</name>
    <message>
        <source>documents (%1)</source>
        <translation>dokumentoj (%1)</translation>
    </message>
</context>
<context>
    <name>Documents</name>
    <message>
        <source>was closed before it had been read</source>
        <translation>estis fermita antaŭ ol ĝi estis legita</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 %2.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 kaj %2 pliaj</translation>
    </message>
    <message>
        <source>%1: passed over what cannot be read (%2); the rest is read.</source>
        <translation>%1: preterpasis tion, kio ne legeblas (%2); la resto estas legata.</translation>
    </message>
    <message>
        <source>holds more than %1 MiB of text</source>
        <translation>enhavas pli ol %1 MiB da teksto</translation>
    </message>
    <message>
        <source>is not %1: it has no %2</source>
        <translation>ne estas %1: ĝi ne havas %2</translation>
    </message>
    <message>
        <source>an EPUB book</source>
        <translation>EPUB-libro</translation>
    </message>
    <message>
        <source>an OpenDocument text</source>
        <translation>OpenDocument-teksto</translation>
    </message>
    <message>
        <source>a Word document</source>
        <translation>Word-dokumento</translation>
    </message>
    <message>
        <source>a zipped FB2 book</source>
        <translation>zipita FB2-libro</translation>
    </message>
    <message>
        <source>a PDF document</source>
        <translation>PDF-dokumento</translation>
    </message>
    <message>
        <source>is a zip archive that holds no document VELKO reads (EPUB, ODT, DOCX or FB2)</source>
        <translation>estas zip-arkivo, kiu enhavas neniun dokumenton legeblan de VELKO (EPUB, ODT, DOCX aŭ FB2)</translation>
    </message>
    <message>
        <source>is not %1: its content is of another kind</source>
        <translation>ne estas %1: ĝia enhavo estas alispeca</translation>
    </message>
    <message>
        <source>is not a document format VELKO reads</source>
        <translation>ne estas dokumentformo, kiun VELKO legas</translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation>ne estas ordinara dosiero</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>ne malfermeblas: %1</translation>
    </message>
    <message>
        <source>is larger than %1 MiB, the most VELKO reads as a document</source>
        <translation>estas pli granda ol %1 MiB, la plej granda dokumento, kiun VELKO legas</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>ne legeblas: %1</translation>
    </message>
    <message>
        <source>is damaged: %1 is not well-formed XML (%2)</source>
        <translation>estas difektita: %1 ne estas bone formita XML (%2)</translation>
    </message>
    <message>
        <source>is damaged: its %1 names no package document</source>
        <translation>estas difektita: ĝia %1 nomas neniun pakaĵan dokumenton</translation>
    </message>
    <message>
        <source>is damaged: it names %1, which it does not hold</source>
        <translation>estas difektita: ĝi nomas %1, kiun ĝi ne enhavas</translation>
    </message>
    <message>
        <source>is locked (DRM): its text is encrypted</source>
        <translation>estas ŝlosita (DRM): ĝia teksto estas ĉifrita</translation>
    </message>
    <message>
        <source>is not an FB2 book: it begins with &lt;%1&gt;</source>
        <translation>ne estas FB2-libro: ĝi komenciĝas per &lt;%1&gt;</translation>
    </message>
    <message>
        <source>is not well-formed XML (%1)</source>
        <translation>ne estas bone formita XML (%1)</translation>
    </message>
    <message>
        <source>is not an FB2 book: it is empty</source>
        <translation>ne estas FB2-libro: ĝi estas malplena</translation>
    </message>
    <message>
        <source>holds a book that cannot be read: </source>
        <translation>enhavas libron, kiu ne legeblas: </translation>
    </message>
    <message>
        <source>is not a zipped FB2 book: it holds no .fb2 file</source>
        <translation>ne estas zipita FB2-libro: ĝi enhavas neniun .fb2-dosieron</translation>
    </message>
    <message>
        <source>is not an HTML document</source>
        <translation>ne estas HTML-dokumento</translation>
    </message>
    <message>
        <source>cannot be read as Markdown</source>
        <translation>ne legeblas kiel Markdown</translation>
    </message>
    <message>
        <source>is damaged or is not a PDF document</source>
        <translation>estas difektita aŭ ne estas PDF-dokumento</translation>
    </message>
    <message>
        <source>is encrypted: it opens only with a password</source>
        <translation>estas ĉifrita: ĝi malfermiĝas nur per pasvorto</translation>
    </message>
    <message>
        <source>has no text to read: it may be scanned images</source>
        <translation>havas neniun legeblan tekston: eble ĝi estas skanitaj bildoj</translation>
    </message>
    <message>
        <source>is not a zip archive</source>
        <translation>ne estas zip-arkivo</translation>
    </message>
    <message>
        <source>is a damaged zip archive (%1)</source>
        <translation>estas difektita zip-arkivo (%1)</translation>
    </message>
    <message>
        <source>lists more than %1 entries</source>
        <translation>listigas pli ol %1 erojn</translation>
    </message>
    <message>
        <source>is damaged: it has no %1</source>
        <translation>estas difektita: ĝi ne havas %1</translation>
    </message>
    <message>
        <source>is damaged: its entry %1 cannot be read</source>
        <translation>estas difektita: ĝia ero %1 ne legeblas</translation>
    </message>
    <message>
        <source>is encrypted: its entry %1 needs a password</source>
        <translation>estas ĉifrita: ĝia ero %1 bezonas pasvorton</translation>
    </message>
    <message>
        <source>is too large: its entries unpack to more than %1 in all</source>
        <translation>estas tro granda: ĝiaj eroj malpakiĝas al pli ol %1 entute</translation>
    </message>
    <message>
        <source>is too large: its entry %1 unpacks to more than %2</source>
        <translation>estas tro granda: ĝia ero %1 malpakiĝas al pli ol %2</translation>
    </message>
    <message>
        <source>is damaged: its entry %1 cannot be unpacked (%2)</source>
        <translation>estas difektita: ĝia ero %1 ne malpakeblas (%2)</translation>
    </message>
    <message>
        <source>is too large: its entry %1 declares entities that expand to more than %2 in all</source>
        <translation>estas tro granda: ĝia ero %1 deklaras entojn, kiuj etendiĝas al pli ol %2 entute</translation>
    </message>
</context>
<context>
    <name>FileReading</name>
    <message>
        <source>The file is not UTF-16 text throughout.</source>
        <translation>La dosiero ne estas tute UTF-16 teksto.</translation>
    </message>
</context>
<context>
    <name>FileReplace</name>
    <message>
        <source>%1 cannot be made</source>
        <translation>%1 ne kreeblas</translation>
    </message>
</context>
<context>
    <name>GlobalKeyDialog</name>
    <message>
        <source>Global key</source>
        <translation>Globala klavo</translation>
    </message>
    <message>
        <source>&amp;Key that reads the selection of any program:</source>
        <translation>&amp;Klavo, kiu legas la elekton de ajna programo:</translation>
    </message>
    <message>
        <source>Press the new key here, as Ctrl+Alt+S. Tab goes on to the buttons.</source>
        <translation>Premu ĉi tie la novan klavon, ekzemple Ctrl+Alt+S. Tab iras al la butonoj.</translation>
    </message>
    <message>
        <source>&amp;No key</source>
        <translation>&amp;Neniu klavo</translation>
    </message>
    <message>
        <source>The selection is then read from the tray alone.</source>
        <translation>La elekto tiam legiĝas nur per la pleto.</translation>
    </message>
</context>
<context>
    <name>KeyCaptureBox</name>
    <message>
        <source>No key</source>
        <translation>Neniu klavo</translation>
    </message>
</context>
<context>
    <name>LanguageTable</name>
    <message>
        <source>(en) English</source>
        <translation>(en) Angla</translation>
    </message>
    <message>
        <source>(en-us) American Englis</source>
        <translation>(en-us) Usona angla</translation>
    </message>
    <message>
        <source>(en-us) American English</source>
        <translation>(en-us) Usona angla</translation>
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
        <translation>(af) Afrikansa</translation>
    </message>
    <message>
        <source>(bs) Bosnian</source>
        <translation>(bs) Bosnia</translation>
    </message>
    <message>
        <source>(ca) Catalan:</source>
        <translation>(ca) Kataluna</translation>
    </message>
    <message>
        <source>(ca) Catalan</source>
        <translation>(ca) Kataluna</translation>
    </message>
    <message>
        <source>(zh) Chinese(PinYin)</source>
        <translation>(zh) Ĉina (pinjino)</translation>
    </message>
    <message>
        <source>(hr) Croatian</source>
        <translation>(hr) Kroata</translation>
    </message>
    <message>
        <source>(cs) Czech</source>
        <translation>(cs) Ĉeĥa</translation>
    </message>
    <message>
        <source>(nl) Dutch</source>
        <translation>(nl) Nederlanda</translation>
    </message>
    <message>
        <source>(fi) Finnish</source>
        <translation>(fi) Finna</translation>
    </message>
    <message>
        <source>(fr) French</source>
        <translation>(fr) Franca</translation>
    </message>
    <message>
        <source>(de) German</source>
        <translation>(de) Germana</translation>
    </message>
    <message>
        <source>(hu) Hungarian</source>
        <translation>(hu) Hungara</translation>
    </message>
    <message>
        <source>(is) Icelandic</source>
        <translation>(is) Islanda</translation>
    </message>
    <message>
        <source>(id) Indonesian</source>
        <translation>(id) Indonezia</translation>
    </message>
    <message>
        <source>(it)Italian</source>
        <translation>(it) Itala</translation>
    </message>
    <message>
        <source>(it) Italian</source>
        <translation>(it) Itala</translation>
    </message>
    <message>
        <source>(ku) Kurdish</source>
        <translation>(ku) Kurda</translation>
    </message>
    <message>
        <source>(la) Latin</source>
        <translation>(la) Latina</translation>
    </message>
    <message>
        <source>(lv) Latvia</source>
        <translation>(lv) Latva</translation>
    </message>
    <message>
        <source>(lv) Latvian</source>
        <translation>(lv) Latva</translation>
    </message>
    <message>
        <source>(jbo) Lojban</source>
        <translation>(jbo) Loĵbano</translation>
    </message>
    <message>
        <source>(no) Norwegian</source>
        <translation>(no) Norvega</translation>
    </message>
    <message>
        <source>(pl) Polish</source>
        <translation>(pl) Pola</translation>
    </message>
    <message>
        <source>(pt) Portuguese - Brazil</source>
        <translation>(pt) Portugala - Brazila</translation>
    </message>
    <message>
        <source>(pt-pt) Portuguese - European</source>
        <translation>(pt-pt) Portugala - Eŭropa</translation>
    </message>
    <message>
        <source>(ro) Romanian</source>
        <translation>(ro) Rumana</translation>
    </message>
    <message>
        <source>(sr) Serbian</source>
        <translation>(sr) Serba</translation>
    </message>
    <message>
        <source>(sk) Slovak</source>
        <translation>(sk) Slovaka</translation>
    </message>
    <message>
        <source>(es) Spanish</source>
        <translation>(es) Hispana</translation>
    </message>
    <message>
        <source>(es-la) Spanish - Latin America</source>
        <translation>(es-la) Hispana - Latinamerika</translation>
    </message>
    <message>
        <source>(sv) Swedish</source>
        <translation>(sv) Sveda</translation>
    </message>
    <message>
        <source>(sw) Swahili</source>
        <translation>(sw) Svahila</translation>
    </message>
    <message>
        <source>(tr) Turkish</source>
        <translation>(tr) Turka</translation>
    </message>
    <message>
        <source>(vi) Viatnamese</source>
        <translation>(vi) Vjetnama</translation>
    </message>
    <message>
        <source>(cy) Welsh</source>
        <translation>(cy) Kimra</translation>
    </message>
</context>
<context>
    <name>PronunciationDialog</name>
    <message>
        <source>Pronunciation</source>
        <translation>Prononco</translation>
    </message>
    <message>
        <source>Lines left out of the rules file: %1</source>
        <translation>Linioj preterlasitaj el la regul-dosiero: %1</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Reguloj</translation>
    </message>
    <message>
        <source>The rules, applied in this order: a voice&apos;s own before those for every voice</source>
        <translation>La reguloj, aplikataj laŭ ĉi tiu ordo: tiuj de voĉo antaŭ tiuj por ĉiu voĉo</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Skribita</translation>
    </message>
    <message>
        <source>Spoken</source>
        <translation>Parolata</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Speco</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>Usklecoj</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voĉo</translation>
    </message>
    <message>
        <source>What the text holds: a word, letters, or a regular expression</source>
        <translation>Kion la teksto enhavas: vorton, literojn aŭ regulesprimon</translation>
    </message>
    <message>
        <source>What is said in its place; in a pattern \1 to \9 are its groups</source>
        <translation>Kio estas dirata anstataŭe; en ŝablono \1 ĝis \9 estas ĝiaj grupoj</translation>
    </message>
    <message>
        <source>Where the written form matches</source>
        <translation>Kie la skribita formo kongruas</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Tuta vorto</translation>
    </message>
    <message>
        <source>Anywhere</source>
        <translation>Ie ajn</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Ŝablono</translation>
    </message>
    <message>
        <source>&amp;Match case</source>
        <translation>&amp;Usklecodistinge</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Usklecodistinge</translation>
    </message>
    <message>
        <source>Only where the text has the same capitals</source>
        <translation>Nur kie la teksto havas la samajn majusklojn</translation>
    </message>
    <message>
        <source>A voice code such as eo, or empty for every voice</source>
        <translation>Voĉokodo kiel eo, aŭ malplena por ĉiu voĉo</translation>
    </message>
    <message>
        <source>every voice</source>
        <translation>ĉiu voĉo</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Ekzemplo</translation>
    </message>
    <message>
        <source>A text that Try speaks; empty: the written form</source>
        <translation>Teksto, kiun Provi parolas; malplena: la skribita formo</translation>
    </message>
    <message>
        <source>&amp;Written:</source>
        <translation>&amp;Skribita:</translation>
    </message>
    <message>
        <source>&amp;Spoken:</source>
        <translation>&amp;Parolata:</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>Sp&amp;eco:</translation>
    </message>
    <message>
        <source>&amp;Voice:</source>
        <translation>&amp;Voĉo:</translation>
    </message>
    <message>
        <source>E&amp;xample:</source>
        <translation>E&amp;kzemplo:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Aldoni</translation>
    </message>
    <message>
        <source>Adds the rule of the fields after the others</source>
        <translation>Aldonas la regulon de la kampoj post la aliaj</translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation>Ŝa&amp;nĝi</translation>
    </message>
    <message>
        <source>Puts the rule of the fields in place of the chosen one</source>
        <translation>Metas la regulon de la kampoj anstataŭ la elektita</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Forigi</translation>
    </message>
    <message>
        <source>Removes the chosen rule</source>
        <translation>Forigas la elektitan regulon</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>Movi sup&amp;ren</translation>
    </message>
    <message>
        <source>Moves the chosen rule before the one above it</source>
        <translation>Movas la elektitan regulon antaŭ tiun super ĝi</translation>
    </message>
    <message>
        <source>Move d&amp;own</source>
        <translation>Movi &amp;malsupren</translation>
    </message>
    <message>
        <source>Moves the chosen rule after the one below it</source>
        <translation>Movas la elektitan regulon post tiun sub ĝi</translation>
    </message>
    <message>
        <source>&amp;Try</source>
        <translation>Pr&amp;ovi</translation>
    </message>
    <message>
        <source>Speaks the example as written, then as the rule says it</source>
        <translation>Parolas la ekzemplon kiel skribite, poste kiel la regulo diras ĝin</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>Enpor&amp;ti…</translation>
    </message>
    <message>
        <source>Adds the rules of a file</source>
        <translation>Aldonas la regulojn de dosiero</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>E&amp;lporti…</translation>
    </message>
    <message>
        <source>Writes the rules to a file</source>
        <translation>Skribas la regulojn en dosieron</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Any case</source>
        <translation>Ajna uskleco</translation>
    </message>
    <message>
        <source>A voice code has no spaces.</source>
        <translation>Voĉokodo havas neniujn spacetojn.</translation>
    </message>
    <message>
        <source>The rule cannot be used. %1</source>
        <translation>La regulo ne uzeblas. %1</translation>
    </message>
    <message>
        <source>Rule %1 added: %2</source>
        <translation>Regulo %1 aldonita: %2</translation>
    </message>
    <message>
        <source>No rule is chosen.</source>
        <translation>Neniu regulo estas elektita.</translation>
    </message>
    <message>
        <source>Rule %1 changed: %2</source>
        <translation>Regulo %1 ŝanĝita: %2</translation>
    </message>
    <message>
        <source>Rule removed: %1</source>
        <translation>Regulo forigita: %1</translation>
    </message>
    <message>
        <source>Rule %1 of %2: %3</source>
        <translation>Regulo %1 el %2: %3</translation>
    </message>
    <message>
        <source>Pronunciation rules (*.txt)</source>
        <translation>Prononcaj reguloj (*.txt)</translation>
    </message>
    <message>
        <source>Lines left out: %1</source>
        <translation>Linioj preterlasitaj: %1</translation>
    </message>
    <message>
        <source>Export the rules</source>
        <translation>Elporti la regulojn</translation>
    </message>
    <message>
        <source>Pronunciation rules</source>
        <translation>Prononcaj reguloj</translation>
    </message>
    <message>
        <source>Rules imported: %1.</source>
        <translation>Reguloj enportitaj: %1.</translation>
    </message>
    <message>
        <source>Rules exported: %1.</source>
        <translation>Reguloj elportitaj: %1.</translation>
    </message>
</context>
<context>
    <name>PronunciationRules</name>
    <message>
        <source>The written form is empty.</source>
        <translation>La skribita formo estas malplena.</translation>
    </message>
    <message>
        <source>The written form may not begin with &quot;#&quot;, which marks a comment in the file (as a pattern, write &quot;\#&quot;).</source>
        <translation>La skribita formo ne rajtas komenciĝi per &quot;#&quot;, kiu markas komenton en la dosiero (kiel ŝablono, skribu &quot;\#&quot;).</translation>
    </message>
    <message>
        <source>A rule may not hold a tab or a line break.</source>
        <translation>Regulo ne rajtas enhavi tabon aŭ linifinon.</translation>
    </message>
    <message>
        <source>The pattern does not compile: %1 (at character %2).</source>
        <translation>La ŝablono ne kompiliĝas: %1 (ĉe signo %2).</translation>
    </message>
    <message>
        <source>The pattern matches an empty text: it would be said everywhere.</source>
        <translation>La ŝablono kongruas kun malplena teksto: ĝi estus dirata ĉie.</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>OK</source>
        <translation>Bone</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Nuligi</translation>
    </message>
</context>
<context>
    <name>ReadingBus</name>
    <message>
        <source>not an absolute path: %1</source>
        <translation>ne estas absoluta vojo: %1</translation>
    </message>
    <message>
        <source>the object %1 is taken</source>
        <translation>la objekto %1 jam estas prenita</translation>
    </message>
    <message>
        <source>VELKO runs but does not offer %1 on the session bus</source>
        <translation>VELKO ruliĝas sed ne proponas %1 sur la seancbuso</translation>
    </message>
    <message>
        <source>another program has the name %1</source>
        <translation>alia programo havas la nomon %1</translation>
    </message>
</context>
<context>
    <name>ReadingSession</name>
    <message>
        <source>language:</source>
        <translation>lingvo:</translation>
    </message>
    <message>
        <source>pitch:</source>
        <translation>tonalto:</translation>
    </message>
    <message>
        <source>speed:</source>
        <translation>rapido:</translation>
    </message>
    <message>
        <source>The document names no language: %1 reads it.</source>
        <translation>La dokumento nomas neniun lingvon: %1 legas ĝin.</translation>
    </message>
    <message>
        <source>The document&apos;s language, %1, has no voice here: %2 reads it.</source>
        <translation>La lingvo de la dokumento, %1, ne havas voĉon ĉi tie: %2 legas ĝin.</translation>
    </message>
</context>
<context>
    <name>RulesFile</name>
    <message>
        <source>a rule is written, a tab and spoken, then up to three fields more</source>
        <translation>regulo estas skribita formo, tabo kaj parolata formo, poste ĝis tri pliaj kampoj</translation>
    </message>
    <message>
        <source>the kind &quot;%1&quot; is none of word, anywhere, pattern</source>
        <translation>la speco &quot;%1&quot; estas neniu el word, anywhere, pattern</translation>
    </message>
    <message>
        <source>the case &quot;%1&quot; is neither case nor nocase</source>
        <translation>la uskleco &quot;%1&quot; estas nek case nek nocase</translation>
    </message>
    <message>
        <source>the voice &quot;%1&quot; is not a voice code</source>
        <translation>la voĉo &quot;%1&quot; ne estas voĉokodo</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>ĝi ne estas UTF-8-teksto</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Linio %1: %2</translation>
    </message>
</context>
<context>
    <name>SavedSettings</name>
    <message>
        <source>%1 cannot be written</source>
        <translation>%1 ne skribeblas</translation>
    </message>
</context>
<context>
    <name>SoundFileWriter</name>
    <message>
        <source>the file is not ready for sound</source>
        <translation>la dosiero ne pretas por sono</translation>
    </message>
    <message>
        <source>the file holds no sound</source>
        <translation>la dosiero enhavas neniun sonon</translation>
    </message>
    <message>
        <source>not enough space on %1</source>
        <translation>ne estas sufiĉe da spaco en %1</translation>
    </message>
    <message>
        <source>its tags could not be written</source>
        <translation>ĝiaj etikedoj ne skribeblis</translation>
    </message>
</context>
<context>
    <name>SoundFormat</name>
    <message>
        <source>Unknown sound format for %1: the name must end in .wav, .flac, .ogg, .opus or .mp3</source>
        <translation>Nekonata sonformo por %1: la nomo finiĝu per .wav, .flac, .ogg, .opus aŭ .mp3</translation>
    </message>
</context>
<context>
    <name>SpeechExport</name>
    <message>
        <source>Nothing in the text makes a sound.</source>
        <translation>Nenio en la teksto sonas.</translation>
    </message>
    <message>
        <source>The synthesizer ended with signal %1 (%2) while speaking &quot;%3&quot;.</source>
        <translation>La sintezilo ĉesis pro signalo %1 (%2) dum ĝi parolis „%3“.</translation>
    </message>
    <message>
        <source>The synthesizer gave one piece %1 Hz, %2 channels and another %3 Hz, %4 channels; a sound file has one format.</source>
        <translation>La sintezilo donis unu pecon je %1 Hz kun %2 kanaloj kaj alian je %3 Hz kun %4 kanaloj; sondosiero havas nur unu formon.</translation>
    </message>
    <message>
        <source>The synthesizer&apos;s sound for &quot;%1&quot; came garbled.</source>
        <translation>La sono de la sintezilo por „%1“ venis misformita.</translation>
    </message>
    <message>
        <source>The synthesizer ended before it had spoken &quot;%1&quot;.</source>
        <translation>La sintezilo ĉesis antaŭ ol ĝi finparolis „%1“.</translation>
    </message>
    <message>
        <source>The synthesizer gave nothing for &quot;%1&quot; in %2 seconds.</source>
        <translation>La sintezilo donis nenion por „%1“ dum %2 sekundoj.</translation>
    </message>
</context>
<context>
    <name>SynthWorkers</name>
    <message>
        <source>The voice program %1 cannot run: %2</source>
        <translation>La voĉa programo %1 ne povas ruliĝi: %2</translation>
    </message>
</context>
<context>
    <name>VelkoCommandLine</name>
    <message>
        <source>Reads text aloud. With an option, hands the request to the VELKO that runs (or starts it) and returns at once.</source>
        <translation>Laŭtlegas tekston. Kun opcio, transdonas la peton al la ruliĝanta VELKO (aŭ lanĉas ĝin) kaj tuj revenas.</translation>
    </message>
    <message>
        <source>Reads TEXT from its top, put in the box as Paste puts it.</source>
        <translation>Legas TEKSTOn de ĝia komenco, metitan en la skatolon kiel Alglui metas tekston.</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEKSTO</translation>
    </message>
    <message>
        <source>Opens FILE (a text file or a document) as File opens it, and reads it.</source>
        <translation>Malfermas DOSIEROn (tekstan dosieron aŭ dokumenton) kiel Dosiero malfermas ĝin, kaj legas ĝin.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DOSIERO</translation>
    </message>
    <message>
        <source>Pauses the reading.</source>
        <translation>Paŭzigas la legadon.</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>neatendita argumento %1</translation>
    </message>
    <message>
        <source>--speak, --read and --pause are given one at a time</source>
        <translation>--speak, --read kaj --pause estas donataj po unu</translation>
    </message>
    <message>
        <source>--read needs a file</source>
        <translation>--read bezonas dosieron</translation>
    </message>
</context>
<context>
    <name>WavStream</name>
    <message>
        <source>no sound data in the first %1 bytes</source>
        <translation>neniu sono en la unuaj %1 bajtoj</translation>
    </message>
    <message>
        <source>the output is not a WAV stream</source>
        <translation>la eligo ne estas WAV-fluo</translation>
    </message>
    <message>
        <source>the WAV stream has no format before its data</source>
        <translation>la WAV-fluo ne donas sian formon antaŭ siaj datumoj</translation>
    </message>
    <message>
        <source>a WAV header chunk is too large</source>
        <translation>parto de la WAV-kapo estas tro granda</translation>
    </message>
    <message>
        <source>the WAV format chunk is too short</source>
        <translation>la formo-parto de la WAV-fluo estas tro mallonga</translation>
    </message>
    <message>
        <source>the WAV stream is not 16-bit PCM</source>
        <translation>la WAV-fluo ne estas 16-bita PCM</translation>
    </message>
    <message>
        <source>the WAV stream has %1 channels at %2 Hz</source>
        <translation>la WAV-fluo havas %1 kanalojn je %2 Hz</translation>
    </message>
</context>
<context>
    <name>velkoForm</name>
    <message>
        <source>Paste</source>
        <translation>Alglui</translation>
    </message>
    <message>
        <source>Speak[Screen] </source>
        <translation>Legi[Ekranon]</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Dosiero</translation>
    </message>
    <message>
        <source>Speak[File] </source>
        <translation>Legi[Tuton]</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Paŭzo</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Eliri</translation>
    </message>
    <message>
        <source>size</source>
        <translation>sign.</translation>
    </message>
    <message>
        <source>pitch</source>
        <translation>tonalto</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>rapido</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Sekva</translation>
    </message>
    <message>
        <source>Exit (&amp;X)</source>
        <translation>Eliri (&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Lingvo</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Serĉo</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>&amp;Trovi…</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>&amp;Antaŭen</translation>
    </message>
    <message>
        <source>backward</source>
        <translation>&amp;Malantaŭen</translation>
    </message>
    <message>
        <source>&amp;Audio</source>
        <translation>&amp;Aŭdio</translation>
    </message>
    <message>
        <source>Save speech as…</source>
        <comment>menu item</comment>
        <translation>&amp;Konservi parolon kiel…</translation>
    </message>
    <message>
        <source>Text to read</source>
        <translation>Legota teksto</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dosiernomo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grando</translation>
    </message>
    <message>
        <source>Command line</source>
        <translation>Komandlinio</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonalto</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Rapido</translation>
    </message>
    <message>
        <source>Loads the next part of the file.</source>
        <translation>Ŝargas la sekvan parton de la dosiero.</translation>
    </message>
    <message>
        <source>Bytes left</source>
        <translation>Restantaj bajtoj</translation>
    </message>
    <message>
        <source>teksto(*.txt)</source>
        <translation>Tekstoj (*.txt)</translation>
    </message>
    <message>
        <source>Save speech as…</source>
        <comment>dialog title</comment>
        <translation>Konservi parolon kiel…</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Sono</translation>
    </message>
    <message>
        <source>Saving the speech as %1</source>
        <translation>Konservante la parolon kiel %1</translation>
    </message>
    <message>
        <source>Enter a word to seach for</source>
        <translation>Tajpu la serĉotan vorton</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Ne trovita.</translation>
    </message>
    <message>
        <source>running</source>
        <translation>VELKO jam funkcias.</translation>
    </message>
    <message>
        <source>Screen &amp;reader in use</source>
        <translation>&amp;Ekranlegilo uzata</translation>
    </message>
    <message>
        <source>Speak &amp;typed keys</source>
        <translation>Diri &amp;tajpitajn klavojn</translation>
    </message>
    <message>
        <source>&amp;Follow each word</source>
        <translation>&amp;Sekvi ĉiun vorton</translation>
    </message>
    <message>
        <source>The text to read aloud.</source>
        <translation>La teksto voĉlegota.</translation>
    </message>
    <message>
        <source>Replaces the text with the clipboard&apos;s, ĉ written as cx.</source>
        <translation>Anstataŭigas la tekston per tiu de la tondujo, ĉ skribita kiel cx.</translation>
    </message>
    <message>
        <source>Reads aloud from the caret; while reading, skips a sentence. Keys: F5, Ctrl+Enter.</source>
        <translation>Voĉlegas ekde la kursoro; dum legado, saltas frazon. Klavoj: F5, Ctrl+Enigo.</translation>
    </message>
    <message>
        <source>Opens a text file.</source>
        <translation>Malfermas tekstan dosieron.</translation>
    </message>
    <message>
        <source>Typed keys are spoken. Enter loads the file named here.</source>
        <translation>Tajpitaj klavoj estas dirataj. Enigo ŝargas la dosieron nomitan ĉi tie.</translation>
    </message>
    <message>
        <source>Reads the whole file aloud.</source>
        <translation>Voĉlegas la tutan dosieron.</translation>
    </message>
    <message>
        <source>Stops the reading; Speak goes on from there. Key: Esc.</source>
        <translation>Haltigas la legadon; Legi daŭrigas de tie. Klavo: Esc.</translation>
    </message>
    <message>
        <source>Characters in the text.</source>
        <translation>Signoj en la teksto.</translation>
    </message>
    <message>
        <source>The last piece&apos;s command. Enter runs it.</source>
        <translation>La komando de la lasta peco. Enigo rulas ĝin.</translation>
    </message>
    <message>
        <source>0 to 99.</source>
        <translation>0 ĝis 99.</translation>
    </message>
    <message>
        <source>100 to 250 words a minute.</source>
        <translation>100 ĝis 250 vortoj en minuto.</translation>
    </message>
    <message>
        <source>Bytes of the file not loaded yet.</source>
        <translation>Bajtoj de la dosiero ankoraŭ ne ŝargitaj.</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paŭzigita</translation>
    </message>
    <message>
        <source>Reading finished</source>
        <translation>Legado finiĝis</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Konservita en %1</translation>
    </message>
    <message>
        <source>Voice: %1</source>
        <translation>Voĉo: %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Dosiero</translation>
    </message>
    <message>
        <source>&amp;Chapters…</source>
        <translation>Ĉ&amp;apitroj…</translation>
    </message>
    <message>
        <source>From the &amp;beginning</source>
        <translation>De la &amp;komenco</translation>
    </message>
    <message>
        <source>The document is still being read.</source>
        <translation>La dokumento ankoraŭ estas legata.</translation>
    </message>
    <message>
        <source>Chapters come with a document: open one with File.</source>
        <translation>Ĉapitroj venas kun dokumento: malfermu unu per Dosiero.</translation>
    </message>
    <message>
        <source>This document has no chapters.</source>
        <translation>Ĉi tiu dokumento ne havas ĉapitrojn.</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Ĉapitroj</translation>
    </message>
    <message>
        <source>From the beginning</source>
        <translation>De la komenco</translation>
    </message>
    <message>
        <source>Continued from part %1. Ctrl+B: from the beginning.</source>
        <translation>Daŭrigita de parto %1. Ctrl+B: de la komenco.</translation>
    </message>
    <message>
        <source>Speak[File] reads text files: a document is read with Speak[Screen].</source>
        <translation>Legi[Tuton] legas tekstajn dosierojn: dokumenton legas Legi[Ekranon].</translation>
    </message>
    <message>
        <source>Save &amp;chapters as…</source>
        <translation>Konservi ĉ&amp;apitrojn kiel…</translation>
    </message>
    <message>
        <source>Save chapters as…</source>
        <comment>dialog title</comment>
        <translation>Konservi ĉapitrojn kiel…</translation>
    </message>
    <message>
        <source>&amp;Automatic</source>
        <translation>&amp;Aŭtomate</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Jes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Ne</translation>
    </message>
    <message>
        <source>Reading: %1</source>
        <translation>Legado: %1</translation>
    </message>
    <message>
        <source>Saving: %1 %</source>
        <translation>Konservado: %1 %</translation>
    </message>
    <message>
        <source>Saved the selection to %1</source>
        <translation>Elektitaĵo konservita en %1</translation>
    </message>
    <message>
        <source>Places are not kept: %1</source>
        <translation>La lokoj ne estas konservataj: %1</translation>
    </message>
    <message>
        <source>Settings are not kept: %1</source>
        <translation>La agordoj ne estas konservataj: %1</translation>
    </message>
    <message>
        <source>&amp;Pronunciation…</source>
        <translation>&amp;Prononco…</translation>
    </message>
    <message>
        <source>No sound (%1): the reading stopped here.</source>
        <translation>Neniu sono (%1): la legado haltis ĉi tie.</translation>
    </message>
    <message>
        <source>Selection only</source>
        <translation>Nur la elekto</translation>
    </message>
    <message>
        <source>Selected characters: %1. Ticked, they alone are saved; unticked, the whole text.</source>
        <translation>Elektitaj signoj: %1. Markite, nur ili estas konservataj; malmarkite, la tuta teksto.</translation>
    </message>
    <message>
        <source>Nothing is selected: the whole text is saved.</source>
        <translation>Nenio estas elektita: la tuta teksto estas konservata.</translation>
    </message>
    <message>
        <source>Global &amp;key…</source>
        <translation>&amp;Globala klavo…</translation>
    </message>
    <message>
        <source>Keep in the tray when &amp;window closes</source>
        <translation>Resti en la pleto je &amp;fermo de la fenestro</translation>
    </message>
    <message>
        <source>&amp;Read the selection</source>
        <translation>&amp;Legi la elekton</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Paŭzi</translation>
    </message>
    <message>
        <source>&amp;Show VELKO</source>
        <translation>&amp;Montri VELKO-n</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Eliri</translation>
    </message>
    <message>
        <source>Another program holds the key %1, so it cannot read the selection. Choose another key in Audio &gt; Global key…</source>
        <translation>Alia programo tenas la klavon %1, do ĝi ne povas legi la elekton. Elektu alian klavon en Aŭdio &gt; Globala klavo…</translation>
    </message>
    <message>
        <source>The keyboard has no key %1.</source>
        <translation>La klavaro ne havas la klavon %1.</translation>
    </message>
    <message>
        <source>No X server: the global key does not work.</source>
        <translation>Neniu X-servilo: la globala klavo ne funkcias.</translation>
    </message>
    <message>
        <source>Nothing is selected.</source>
        <translation>Nenio estas elektita.</translation>
    </message>
    <message>
        <source>Global key: %1</source>
        <translation>Globala klavo: %1</translation>
    </message>
    <message>
        <source>No global key</source>
        <translation>Neniu globala klavo</translation>
    </message>
    <message>
        <source>Read the selection</source>
        <translation>Legi la elekton</translation>
    </message>
    <message>
        <source>The desktop did not give the key %1, so it cannot read the selection. Choose a key in Audio &gt; Global key… to ask again.</source>
        <translation>La labortablo ne donis la klavon %1, do ĝi ne povas legi la elekton. Elektu klavon en Aŭdio &gt; Globala klavo… por peti denove.</translation>
    </message>
    <message>
        <source>The desktop cannot take the key %1.</source>
        <translation>La labortablo ne povas preni la klavon %1.</translation>
    </message>
    <message>
        <source>The desktop offers no global shortcuts: the global key does not work.</source>
        <translation>La labortablo ne proponas globalajn klavojn: la globala klavo ne funkcias.</translation>
    </message>
</context>
</TS>
