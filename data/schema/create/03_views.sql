/*
  Views read by the lists, books, registers and control windows.

  Document lists put REGISTR first and reach the details and the books
  through left joins on their keys (the kind of document is a condition on
  REGISTR.HARDOC), so that "first N ... order by" on a REGISTR column walks an
  index of REGISTR and stops after N rows instead of sorting every document.

  NAIM_ADRESAT and ADRESAT both carry the sender or recipient as the document
  stores it (the addressee's full name when it was chosen from the book).

  Control state codes (PRIZN_ISP of the control lists):
    0 no control date, 1 executed (removed from control),
    2 under control, date not yet passed, 3 under control and overdue.
*/

/* Employees with names resolved. */
CREATE VIEW VIEW_SP_ISPOLN (
    ID, FAM, NAME, OTCH, FIO, D_ROGDEN, D_NACH, D_UVOLNEN,
    ID_DOLGNOST, NAIM_DOLGNOST, ID_PODRAZDELEN, NAIM_PODRAZDELEN,
    ID_COMPANY, NAIM_COMPANY, D_NAZNACH, D_SNAT, USER_NAME)
AS
SELECT i.ID, i.FAM, i.NAME, i.OTCH, i.FIO, i.D_ROGDEN, i.D_NACH, i.D_UVOLNEN,
       i.ID_DOLGNOST, d.NAIM, i.ID_PODRAZDELEN, p.NAIM,
       i.ID_SP_ADRESAT, a.ADR, i.D_NAZNACH, i.D_SNAT, i.USER_NAME
FROM SP_ISPOLN i
LEFT JOIN SP_DOLGNOST d ON d.ID = i.ID_DOLGNOST
LEFT JOIN SP_PODRAZDELEN p ON p.ID = i.ID_PODRAZDELEN
LEFT JOIN SP_ADRESAT a ON a.ID = i.ID_SP_ADRESAT;

/* All documents, incoming and outgoing. */
CREATE VIEW SPISOK_ALL_POST (
    ID, NDOC, DAT_DOC, N_DELO, HARDOC, ID_ISPOLN, ISPOLN,
    ID_VID_POST, VID_POST, ID_VID_DOC, VID_DOC, SODERG,
    NAIM_ADRESAT, ADRESAT, KOL_LST, KOL_LST_PRIL, PRIM)
AS
SELECT r.ID, r.NDOC, r.DAT_DOC, r.N_DELO, r.HARDOC, r.ISPOLN, i.FIO,
       r.VID_POST, vp.NAIM, r.VID_DOC, vd.NAIM, r.SODERG,
       r.ADRESAT, r.ADRESAT, r.KOL_LST, r.KOL_LST_PRIL, r.PRIM
FROM REGISTR r
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC;

/* Incoming documents with their responsible executor (the first executor
   row) and the state of the main control. One row per document. */
CREATE VIEW SPISOK_VXOD_POST (
    ID, NDOC, DAT_DOC, KOL_LST, KOL_LST_PRIL, ID_ISPOLN, ISPOLN, DAT_POL,
    ID_VID_DOC, VID_DOC, ID_VID_POST, VID_POST, N_ISX, DAT_ISX, SODERG,
    NAIM_ADRESAT, ADRESAT, PRIM, ID_ISPOLN_DOC, ISPOLN_DOC,
    ID_PODRAZDELEN, PODRAZDELEN, DAT_ISPOLN, DAT_SN_KONTR, XOD_ISPOLN,
    N_NMK, SVAZ_DOC)
AS
SELECT r.ID, r.NDOC, r.DAT_DOC, r.KOL_LST, r.KOL_LST_PRIL, r.ISPOLN, i.FIO, v.DAT_POL,
       r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM, v.N_ISX, v.DAT_ISX, r.SODERG,
       r.ADRESAT, r.ADRESAT, r.PRIM, d.ISPOLN, di.FIO,
       d.ID_PODRAZDELEN, p.NAIM, v.DAT_ISPOLN, v.DAT_SN_KONTR, v.XOD_ISPOLN,
       v.N_NMK, v.SVAZ_DOC
FROM REGISTR r
LEFT JOIN VXOD v ON v.ID_REG = r.ID
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
LEFT JOIN ISPOLN_DOC d ON d.ID = (SELECT MIN(d2.ID) FROM ISPOLN_DOC d2 WHERE d2.ID_REG = r.ID)
LEFT JOIN SP_ISPOLN di ON di.ID = d.ISPOLN
LEFT JOIN SP_PODRAZDELEN p ON p.ID = d.ID_PODRAZDELEN
WHERE r.HARDOC = 0;

/* Incoming documents with their movement: one row per movement event
   (a document without events appears once with empty event columns). */
CREATE VIEW SPISOK_VXOD_POST2 (
    ID, ID_MOVE, NDOC, DAT_DOC, ID_VID_DOC, VID_DOC, ID_VID_POST, VID_POST,
    N_ISX, DAT_ISX, ID_ISPOLN1, ISPOLN, DAT_POL, DAT_ISPOLN, DAT_SOBYT,
    ID_ISPOLN2, ISPOLN_DOC, ID_ST_DOC, ST_DOC, N_NMK, XOD_ISPOLN, SVAZ_DOC,
    SODERG, NAIM_ADRESAT, ADRESAT, KOL_LST, KOL_LST_PRIL, PRIM)
AS
SELECT r.ID, m.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
       v.N_ISX, v.DAT_ISX, r.ISPOLN, i.FIO, v.DAT_POL, v.DAT_ISPOLN, m.DAT_PER,
       m.ID_SP_ISPOLN, mi.FIO, m.ID_ST_DOC, st.NAIM, v.N_NMK, v.XOD_ISPOLN, v.SVAZ_DOC,
       r.SODERG, r.ADRESAT, r.ADRESAT, r.KOL_LST, r.KOL_LST_PRIL, r.PRIM
FROM REGISTR r
LEFT JOIN VXOD v ON v.ID_REG = r.ID
LEFT JOIN MOVE_VXOD m ON m.ID_VXOD = v.ID
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
LEFT JOIN SP_ISPOLN mi ON mi.ID = m.ID_SP_ISPOLN
LEFT JOIN SP_ST_DOC st ON st.ID = m.ID_ST_DOC
WHERE r.HARDOC = 0;

/* Incoming documents with additional control: one row per additional
   control date; the control columns are those of the KONTROL row. */
CREATE VIEW SPISOK_VXOD_POST3 (
    ID, NDOC, DAT_DOC, KOL_LST, KOL_LST_PRIL, ISPOLN, DAT_POL, VID_DOC,
    VID_POST, N_ISX, DAT_ISX, SODERG, ADRESAT, PRIM, DAT_ISPOLN,
    DAT_SN_KONTR, XOD_ISPOLN, N_NMK, SVAZ_DOC)
AS
SELECT r.ID, r.NDOC, r.DAT_DOC, r.KOL_LST, r.KOL_LST_PRIL, i.FIO, v.DAT_POL, vd.NAIM,
       vp.NAIM, v.N_ISX, v.DAT_ISX, r.SODERG, r.ADRESAT, r.PRIM, k.DAT_KONTROL,
       k.DAT_SN_KONTROL, k.XOD_ISPOLN, k.N_NMK, k.SVAZ_DOC
FROM REGISTR r
LEFT JOIN VXOD v ON v.ID_REG = r.ID
LEFT JOIN KONTROL k ON k.ID_REG = r.ID
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
WHERE r.HARDOC = 0 AND k.ID IS NOT NULL;

/* Outgoing documents, one row per document. ISPOLN1 is the manager who
   approves (REGISTR.ISPOLN), ISPOLN2 the author (ISXOD.ID_ISPOLN).
   VID_ADRESAT tells whether the document also goes to further addressees.
   The mark columns sum up the stamps put on the document: the first stamp's
   book key and name, the total price (price times count) and the number of
   stamps. */
CREATE VIEW SPISOK_ISXOD_POST (
    ID, NDOC, NDOC_DOP, DAT_DOC, ID_ISPOLN1, ISPOLN1, ID_ISPOLN2, ISPOLN2,
    ID_VID_POST, VID_POST, ID_VID_DOC, VID_DOC, SODERG, NAIM_ADRESAT,
    ADRESAT, VID_ADRESAT, KOL_LST, KOL_LST_PRIL, REG_NOM_BLANK, PRIM,
    CENA_KONV, CENA_MRK, CENA_KART_UVED, ID_MARK, NAIM_MARK, SUMM_MARK,
    COUNT_MARK)
AS
SELECT r.ID, r.NDOC, x.NDOC_DOP, r.DAT_DOC, r.ISPOLN, i1.FIO, x.ID_ISPOLN, i2.FIO,
       r.VID_POST, vp.NAIM, r.VID_DOC, vd.NAIM, r.SODERG, r.ADRESAT,
       r.ADRESAT,
       CAST(IIF(EXISTS (SELECT 1 FROM ISXOD_DOP_ADRESS da WHERE da.ID_REG = r.ID),
                'основной и дополнительные', 'основной') AS VARCHAR(30)),
       r.KOL_LST, r.KOL_LST_PRIL, x.REG_NOM_BLANK, r.PRIM,
       x.CENA_KONV, x.CENA_MRK, x.CENA_KART_UVED,
       (SELECT mk.ID_MARK FROM MARK mk
         WHERE mk.ID = (SELECT MIN(m2.ID) FROM MARK m2 WHERE m2.ID_REG = r.ID)),
       (SELECT sm.NAIM FROM MARK mk JOIN SP_MARK sm ON sm.ID = mk.ID_MARK
         WHERE mk.ID = (SELECT MIN(m2.ID) FROM MARK m2 WHERE m2.ID_REG = r.ID)),
       (SELECT CAST(SUM(mk.SUMM * COALESCE(mk.KOL, 1)) AS NUMERIC(18,2)) FROM MARK mk WHERE mk.ID_REG = r.ID),
       (SELECT CAST(SUM(COALESCE(mk.KOL, 1)) AS INTEGER) FROM MARK mk WHERE mk.ID_REG = r.ID)
FROM REGISTR r
LEFT JOIN ISXOD x ON x.ID_REG = r.ID
LEFT JOIN SP_ISPOLN i1 ON i1.ID = r.ISPOLN
LEFT JOIN SP_ISPOLN i2 ON i2.ID = x.ID_ISPOLN
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
WHERE r.HARDOC = 1;

/* Open controls of incoming documents: one row per main control date not
   yet removed and one per additional control date not yet removed.
   VID_KONTROL 0 main, 1 additional; DAT_ISPOLN is the row's control date;
   FAM is the responsible person's full name. */
CREATE VIEW SPISOK_KONTR_ISPOLN (
    ID, NDOC, DAT_DOC, SODERG, ADRESAT, PRIM, ID_VXOD, N_ISX, DAT_ISX,
    ID_ISPOLN, FAM, DAT_POL, DAT_ISPOLN, PRIZN_ISP, VID_KONTROL)
AS
SELECT r.ID, r.NDOC, r.DAT_DOC, r.SODERG, r.ADRESAT, r.PRIM, v.ID, v.N_ISX, v.DAT_ISX,
       r.ISPOLN, i.FIO, v.DAT_POL, v.DAT_ISPOLN,
       CAST(IIF(v.DAT_ISPOLN < CURRENT_DATE, 3, 2) AS SMALLINT),
       0
FROM VXOD v
JOIN REGISTR r ON r.ID = v.ID_REG
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
WHERE IIF(v.DAT_ISPOLN IS NOT NULL AND v.DAT_SN_KONTR IS NULL, 1, 0) = 1
UNION ALL
SELECT r.ID, r.NDOC, r.DAT_DOC, r.SODERG, r.ADRESAT, r.PRIM, v.ID, v.N_ISX, v.DAT_ISX,
       r.ISPOLN, i.FIO, v.DAT_POL, k.DAT_KONTROL,
       CAST(IIF(k.DAT_KONTROL < CURRENT_DATE, 3, 2) AS SMALLINT),
       1
FROM KONTROL k
JOIN REGISTR r ON r.ID = k.ID_REG
JOIN VXOD v ON v.ID_REG = k.ID_REG
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
WHERE k.DAT_SN_KONTROL IS NULL AND k.DAT_KONTROL IS NOT NULL;

/* Every control date of incoming documents, open or removed.
   ID_SN_KONTR is the key an answering outgoing document names in
   ISXOD.ID_SN_KONTROL: the document's key for the main control, the
   KONTROL row's key for an additional one. */
CREATE VIEW SPISOK_KONTROL_ALL (
    VID_KONTROL, PRIZN_ISP, ID, NDOC, DAT_DOC, ID_VID_DOC, VID_DOC,
    ID_VID_POST, VID_POST, ID_ISPOLN, FAM, DAT_ISPOLN, DAT_SN_KONTROL,
    SODERG, NAIM_ADRESAT, ADRESAT, ID_SN_KONTR)
AS
SELECT 0,
       CAST(CASE WHEN v.DAT_SN_KONTR IS NOT NULL THEN 1
                 WHEN v.DAT_ISPOLN < CURRENT_DATE THEN 3
                 ELSE 2 END AS SMALLINT),
       r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
       r.ISPOLN, i.FIO, v.DAT_ISPOLN, v.DAT_SN_KONTR,
       r.SODERG, r.ADRESAT, r.ADRESAT, r.ID
FROM VXOD v
JOIN REGISTR r ON r.ID = v.ID_REG
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
WHERE v.DAT_ISPOLN IS NOT NULL
UNION ALL
SELECT 1,
       CAST(CASE WHEN k.DAT_SN_KONTROL IS NOT NULL THEN 1
                 WHEN k.DAT_KONTROL IS NULL THEN 0
                 WHEN k.DAT_KONTROL < CURRENT_DATE THEN 3
                 ELSE 2 END AS SMALLINT),
       r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
       r.ISPOLN, i.FIO, k.DAT_KONTROL, k.DAT_SN_KONTROL,
       r.SODERG, r.ADRESAT, r.ADRESAT, k.ID
FROM KONTROL k
JOIN REGISTR r ON r.ID = k.ID_REG
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST;

/* Electronic copies of all documents. */
CREATE VIEW SPISOK_KORRESP_FILE (
    ID, ID_REG, HARDOC, ICON_FILE, FILE_NAME, CONTENTS_FILE, COPY_TEXT)
AS
SELECT f.ID, f.ID_REG, r.HARDOC, f.ICONFILE, f.NAME, f."FILE", f.COPY_TEXT
FROM FILE_DOC f
JOIN REGISTR r ON r.ID = f.ID_REG;

/* Resolution history; FAM is the author's surname. */
CREATE VIEW SPISOK_RESOLUCY_HISTORY (
    ID, ID_VXOD, FAM, DAT_RESOLUCY, NAIM)
AS
SELECT h.ID, h.ID_VXOD, i.FAM, h.DAT_RESOLUCY, h.NAIM
FROM RESOLUCY_HISTORY h
LEFT JOIN SP_ISPOLN i ON i.ID = h.ID_ISPOLN;

/* Organisation tree with node names taken from the books: the enterprise's
   name, the department's name or the employee's full name. */
CREATE VIEW SPISOK_STRUCTURA (
    ID, ID_PARENT, IMAGE_INDEX, NAIM, NAIM_DOLGNOST, ID_SP_STRUCTURA)
AS
SELECT s.ID, s.ID_PARENT, s.IMAGE,
       CAST(CASE s.STATE
              WHEN -1 THEN a.ADR
              WHEN 0 THEN p.NAIM
              WHEN 1 THEN i.FIO
            END AS VARCHAR(256)),
       CAST(IIF(s.STATE = 1, d.NAIM, NULL) AS VARCHAR(100)),
       s.ID_SP_STRUCTURA
FROM STRUCTURA s
LEFT JOIN SP_ADRESAT a ON s.STATE = -1 AND a.ID = s.ID_ITEM
LEFT JOIN SP_PODRAZDELEN p ON s.STATE = 0 AND p.ID = s.ID_ITEM
LEFT JOIN SP_ISPOLN i ON s.STATE = 1 AND i.ID = s.ID_ITEM
LEFT JOIN SP_DOLGNOST d ON d.ID = i.ID_DOLGNOST;

/* Nomenclature tree. NAIM is the number (a department's nomenclature
   number or a case-file number); NAIM_COMMENT adds the department's name
   or the case file's title. */
CREATE VIEW SPISOK_NOMENKLATURE (
    ID, ID_PARENT, IMAGE_INDEX, NAIM_COMMENT, NAIM)
AS
SELECT n.ID, n.ID_PARENT, n.IMAGE,
       CAST(CASE n.STATE
              WHEN 0 THEN TRIM(COALESCE(sn.NOM, '')
                               || IIF(COALESCE(p.NAIM, '') = '', '', ' (' || p.NAIM || ')'))
              WHEN 1 THEN TRIM(COALESCE(sd.NOM, '')
                               || IIF(COALESCE(sd.NAIM, '') = '', '', '(' || sd.NAIM || ')'))
            END AS VARCHAR(300)),
       CAST(CASE n.STATE
              WHEN 0 THEN sn.NOM
              WHEN 1 THEN sd.NOM
            END AS VARCHAR(20))
FROM NOMENKLATURE n
LEFT JOIN SP_NOMENKLATURE sn ON n.STATE = 0 AND sn.ID = n.ID_ITEM
LEFT JOIN SP_PODRAZDELEN p ON p.ID = sn.ID_SP_PODRAZDELEN
LEFT JOIN SP_DELO sd ON n.STATE = 1 AND sd.ID = n.ID_ITEM;

/* Incoming register. FAM is the responsible person's full name. */
CREATE VIEW PRINT_VXOD (
    ID, NDOC, DAT_DOC, ADRESAT, SODERG, N_ISX, DAT_ISX, DAT_POL,
    DAT_ISPOLN, DAT_SN_KONTR, FAM, P_PRN)
AS
SELECT r.ID, r.NDOC, r.DAT_DOC, r.ADRESAT, r.SODERG, v.N_ISX, v.DAT_ISX, v.DAT_POL,
       v.DAT_ISPOLN, v.DAT_SN_KONTR, i.FIO, r.P_PRN
FROM REGISTR r
LEFT JOIN VXOD v ON v.ID_REG = r.ID
LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
WHERE r.HARDOC = 0;

/* Outgoing register: numbered documents only. NDOC is written as
   "case/number" when the document has a case number. FAM is the manager
   who approved it, ISPOLN its author. */
CREATE VIEW PRINT_ISXOD (
    ID, NDOC, DAT_DOC, ADRESAT, SODERG, FAM, ISPOLN, REG_NOM_BLANK,
    CENA_KONV, CENA_KART_UVED, CENA_MRK, P_PRN)
AS
SELECT r.ID,
       CAST(IIF(COALESCE(TRIM(r.N_DELO), '') = '', '', TRIM(r.N_DELO) || '/')
            || CAST(r.NDOC AS VARCHAR(11)) AS VARCHAR(62)),
       r.DAT_DOC, r.ADRESAT, r.SODERG, i1.FIO, i2.FIO, x.REG_NOM_BLANK,
       x.CENA_KONV, x.CENA_KART_UVED, x.CENA_MRK, r.P_PRN
FROM REGISTR r
LEFT JOIN ISXOD x ON x.ID_REG = r.ID
LEFT JOIN SP_ISPOLN i1 ON i1.ID = r.ISPOLN
LEFT JOIN SP_ISPOLN i2 ON i2.ID = x.ID_ISPOLN
WHERE r.HARDOC = 1 AND r.NDOC IS NOT NULL;

COMMIT;
