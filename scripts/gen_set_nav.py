# Generates data/schema/create/07_set_nav.sql and, with a second argument,
# data/schema/upgrade/3.4.5_navigator.sql (the rows an existing 3.4.5 database gets anew).
import sys
TYPES = {'I': ('ftInteger', 3, ' (Integer)', 60), 'S': ('ftSmallint', 2, ' (16-bit integer field)', 50),
         'D': ('ftDate', 9, ' (Date field)', 80), 'T': ('ftString', 1, ' (String)', 150),
         'N': ('ftBCD', 8, ' (Binary-Coded)', 80), 'B': ('ftBlob', 15, ' (Binary Large OBject field)', 100),
         'M': ('ftMemo', 16, ' (Text memo field)', 300), 'X': ('ftDateTime', 11, ' (Date and time field)', 130),
         'L': ('ftLargeInt', 25, ' (Large integer field)', 70)}
PICK = {'ID_ISPOLN': 0, 'ID_ISPOLN1': 0, 'ID_ISPOLN2': 0, 'ID_ISPOLN_DOC': 0, 'ID_VID_POST': 1, 'ID_VID_DOC': 2,
        'NAIM_ADRESAT': 3, 'ID_MARK': 4, 'ID_ST_DOC': 5, 'ID_DOLGNOST': 6, 'ID_PODRAZDELEN': 7,
        'ID_SP_PODRAZDELEN': 7, 'N_DELO': 8}
MARK_SHOWN = '<IMG src="idx:0">'; ASC = '<IMG src="idx:37">'; DESC = '<IMG src="idx:38">'

T = {  # common titles
 'ID': 'ID документа', 'NDOC': 'Рег. №', 'DAT_DOC': 'Дата регистрации', 'N_DELO': '№ дела', 'HARDOC': 'Вход./исход. (0/1)',
 'ID_ISPOLN': 'Код исполнителя', 'ISPOLN': 'Исполнитель', 'ID_VID_POST': 'Код вида корреспонденции', 'VID_POST': 'Вид корреспонденции',
 'ID_VID_DOC': 'Код вида документа', 'VID_DOC': 'Вид документа', 'SODERG': 'Краткое содержание', 'NAIM_ADRESAT': 'Адресат (из справочника)',
 'ADRESAT': 'Адресат', 'KOL_LST': 'Кол-во листов', 'KOL_LST_PRIL': 'Кол-во листов приложения', 'PRIM': 'Примечание',
 'DAT_POL': 'Дата получения', 'N_ISX': 'Исх. №', 'DAT_ISX': 'Дата исх.', 'ID_ISPOLN_DOC': 'Код ответственного исполнителя',
 'ISPOLN_DOC': 'Ответственный исполнитель', 'ID_PODRAZDELEN': 'Код подразделения', 'PODRAZDELEN': 'Подразделение',
 'DAT_ISPOLN': 'Дата контроля', 'DAT_SN_KONTR': 'Дата снятия с контроля', 'XOD_ISPOLN': 'Ход исполнения', 'N_NMK': '№ по номенклатуре',
 'SVAZ_DOC': 'Связанный документ', 'ID_MOVE': 'Код события', 'ID_ISPOLN1': 'Код исполнителя', 'DAT_SOBYT': 'Дата события',
 'ID_ISPOLN2': 'Код сотрудника события', 'ID_ST_DOC': 'Код состояния документа', 'ST_DOC': 'Состояние документа',
 'NAIM': 'Наименование',
}
def f(name, typ, title=None, width=None, shown=None, sort=''):
    return dict(name=name, typ=typ, title=title or T[name], width=width,
                shown=(not name.startswith('ID_') and name != 'HARDOC') if shown is None else shown, sort=sort)

L = []  # (id, name, query, fields, comment)
doc_order = "ORDER BY ID DESC"
L.append((1, 'SPISOK_ALL_POST', 'Картотека документов', [
  f('ID','I',sort='D'), f('NDOC','I'), f('DAT_DOC','D'), f('N_DELO','T'), f('HARDOC','S'), f('ID_ISPOLN','I'), f('ISPOLN','T', width=180),
  f('ID_VID_POST','I'), f('VID_POST','T'), f('ID_VID_DOC','I'), f('VID_DOC','T'), f('SODERG','T', width=300),
  f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False), f('KOL_LST','I'), f('KOL_LST_PRIL','I'), f('PRIM','T', width=200)]))
L.append((2, 'SPISOK_VXOD_POST', 'Входящие документы - контроль', [
  f('ID','I',sort='D'), f('NDOC','I'), f('DAT_DOC','D'), f('KOL_LST','I'), f('KOL_LST_PRIL','I'), f('ID_ISPOLN','I'), f('ISPOLN','T', width=180),
  f('DAT_POL','D'), f('ID_VID_DOC','I'), f('VID_DOC','T'), f('ID_VID_POST','I'), f('VID_POST','T'), f('N_ISX','T'), f('DAT_ISX','D'),
  f('SODERG','T', width=300), f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False), f('PRIM','T', width=200),
  f('ID_ISPOLN_DOC','I'), f('ISPOLN_DOC','T', width=180), f('ID_PODRAZDELEN','I'), f('PODRAZDELEN','T'),
  f('DAT_ISPOLN','D'), f('DAT_SN_KONTR','D'), f('XOD_ISPOLN','T'), f('N_NMK','T'), f('SVAZ_DOC','I')]))
L.append((3, 'SPISOK_VXOD_POST2', 'Входящие документы (состояние документов)', [
  f('ID','I',sort='D'), f('ID_MOVE','I'), f('NDOC','I'), f('DAT_DOC','D'), f('ID_VID_DOC','I'), f('VID_DOC','T'), f('ID_VID_POST','I'),
  f('VID_POST','T'), f('N_ISX','T'), f('DAT_ISX','D'), f('ID_ISPOLN1','I'), f('ISPOLN','T', width=180), f('DAT_POL','D'),
  f('DAT_ISPOLN','D'), f('DAT_SOBYT','D'), f('ID_ISPOLN2','I'), f('ISPOLN_DOC','T', 'Сотрудник события', 180), f('ST_DOC','T'),
  f('N_NMK','T'), f('XOD_ISPOLN','T'), f('SVAZ_DOC','I'), f('SODERG','T', width=300), f('NAIM_ADRESAT','T', width=200),
  f('ADRESAT','T', width=200, shown=False), f('ID_ST_DOC','I'), f('KOL_LST','I'), f('KOL_LST_PRIL','I'), f('PRIM','T', width=200)]))
L.append((4, 'SPISOK_VXOD_POST3', 'Входящие документы с дополнительным контролем', [
  f('ID','I',sort='D'), f('NDOC','I'), f('DAT_DOC','D'), f('KOL_LST','I'), f('KOL_LST_PRIL','I'), f('ISPOLN','T', width=180),
  f('DAT_POL','D'), f('VID_DOC','T'), f('VID_POST','T'), f('N_ISX','T'), f('DAT_ISX','D'), f('SODERG','T', width=300),
  f('ADRESAT','T', width=200), f('PRIM','T', width=200), f('DAT_ISPOLN','D', 'Дата дополнительного контроля'),
  f('DAT_SN_KONTR','D', 'Дата снятия с дополнительного контроля'), f('XOD_ISPOLN','T'), f('N_NMK','T'), f('SVAZ_DOC','I')]))
L.append((5, 'SPISOK_ISXOD_POST', 'Исходящие документы', [
  f('ID','I',sort='D'), f('NDOC','I'), f('NDOC_DOP','T', 'Доп. №'), f('DAT_DOC','D'), f('ID_ISPOLN1','I', 'Код руководителя'),
  f('ISPOLN1','T', 'Руководитель (утверждает)', 180), f('ID_ISPOLN2','I', 'Код автора'), f('ISPOLN2','T', 'Автор документа', 180),
  f('ID_VID_POST','I'), f('VID_POST','T'), f('ID_VID_DOC','I'), f('VID_DOC','T'), f('SODERG','T', width=300),
  f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False), f('VID_ADRESAT','T', 'Адресаты'),
  f('KOL_LST','I'), f('KOL_LST_PRIL','I'), f('REG_NOM_BLANK','T', 'Рег. № бланка'), f('PRIM','T', width=200),
  f('CENA_KONV','N', 'Цена конверта'), f('CENA_MRK','N', 'Цена марок'), f('CENA_KART_UVED','N', 'Цена карточки уведомления'),
  f('ID_MARK','I', 'Код марки'), f('NAIM_MARK','T', 'Марка'), f('SUMM_MARK','N', 'Сумма марок'), f('COUNT_MARK','I', 'Кол-во марок')]))
L.append((6, 'VID_DOC', 'Виды документов', [f('ID','I','Код'), f('NAIM','T','Вид документа', 250, sort='A')]))
L.append((7, 'VIEW_SP_ISPOLN', 'Сотрудники', [
  f('ID','I','Код'), f('FAM','T','Фамилия', 120, sort='A'), f('NAME','T','Имя', 100), f('OTCH','T','Отчество', 120),
  f('FIO','T','ФИО', 200), f('D_ROGDEN','D','Дата рождения'), f('D_NACH','D','Дата приёма'), f('D_UVOLNEN','D','Дата увольнения'),
  f('ID_DOLGNOST','I','Код должности'), f('NAIM_DOLGNOST','T','Должность'), f('ID_PODRAZDELEN','I'),
  f('NAIM_PODRAZDELEN','T','Подразделение'), f('ID_COMPANY','I','Код организации'), f('NAIM_COMPANY','T','Организация', 200),
  f('D_NAZNACH','D','Дата назначения'), f('D_SNAT','D','Дата снятия с должности'),
  f('USER_NAME','T','Имя пользователя', shown=False)]))
L.append((8, 'SP_ADRESAT', 'Адресаты', [f('ID','I','Код'), f('ADR','T','Наименование адресата', 300, sort='A'),
  f('ADR_SMALL','T','Краткое наименование', 150), f('ADRESS','T','Адрес', 250)]))
L.append((9, 'VID_POST', 'Виды корреспонденции', [f('ID','I','Код'), f('NAIM','T','Вид корреспонденции', 250, sort='A')]))
L.append((10, 'SP_MARK', 'Марки', [f('ID','I','Код'), f('NAIM','T','Марка', 150, sort='A'), f('SUMM','N','Цена'),
  f('KOL','S','Количество'), f('OTMET','S','Отметка')]))
L.append((11, 'SP_PODRAZDELEN', 'Подразделения', [f('ID','I','Код'), f('NAIM','T','Подразделение', 250, sort='A')]))
L.append((12, 'SP_NOMENKLATURE', 'Номера отделов по номенклатуре', [f('ID','I','Код'),
  f('ID_SP_PODRAZDELEN','I','Код подразделения'), f('NOM','T','Номер по номенклатуре', 120, sort='A'),
  f('D1','D','Действует с'), f('D2','D','Действует по')]))
L.append((13, 'SP_DELO', 'Дела подразделений в номенклатуре', [f('ID','I','Код'),
  f('ID_SP_NOMENKLATURE','I','Код номера по номенклатуре'), f('NOM','T','Номер дела', 120, sort='A'),
  f('NAIM','T','Наименование дела', 250), f('D1','D','Действует с'), f('D2','D','Действует по')]))
jv = [f('ACQUAINT','S','Ознакомлен'), f('PR_KONTROL','S','Признак контроля'), f('ID','I'), f('NDOC','I'), f('DAT_DOC','D'),
  f('ID_VID_DOC','I'), f('VID_DOC','T'), f('ID_VID_POST','I'), f('VID_POST','T'), f('N_ISX','T'), f('DAT_ISX','D'),
  f('ID_ISPOLN','I'), f('AUTOR_RESOL','T','Автор резолюции', 180), f('DAT_ISPOLN','D'), f('DAT_SN_KONTR','D'),
  f('SODERG','T', width=300), f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False), f('PRIM','T', width=200)]
L.append((14, 'GET_JURNAL_VXOD(:Ispoln)', 'Журнал входящих документов', jv))
L.append((15, 'GET_JURNAL_ISXOD(:Ispoln)', 'Журнал исходящих документов', [
  f('PR_UTVERGDEN','S','Признак утверждения'), f('ID','I'), f('NDOC','I'), f('DAT_DOC','D'), f('ID_VID_DOC','I'),
  f('VID_DOC','T'), f('ID_VID_POST','I'), f('VID_POST','T'), f('ID_ISPOLN1','I','Код руководителя'),
  f('OTVETSTV','T','Руководитель (утверждает)', 180), f('ID_ISPOLN2','I','Код автора'), f('ISPOLN_DOC','T','Автор документа', 180),
  f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False), f('SODERG','T', width=300)]))
L.append((16, 'GET_JURNAL_AQCUAINT(:AQCUAINT_TIME)', 'Контроль за ознакомлением с документами', [
  f('ACQUAINT','S','Ознакомлен'), f('PR_KONTROL','S','Признак контроля'), f('ID','I'), f('NDOC','I'), f('DAT_DOC','D'),
  f('ID_VID_DOC','I'), f('VID_DOC','T'), f('ID_VID_POST','I'), f('VID_POST','T'), f('N_ISX','T'), f('DAT_ISX','D'),
  f('ID_ISPOLN','I','Код сотрудника'), f('FAM','T','Сотрудник', 180), f('DAT_AQCUAINT','D','Дата ознакомления'),
  f('DAT_ISPOLN','D'), f('DAT_SN_KONTR','D'), f('SODERG','T', width=300), f('NAIM_ADRESAT','T', width=200),
  f('ADRESAT','T', width=200, shown=False), f('PRIM','T', width=200)]))
L.append((17, 'SP_DOLGNOST', 'Должности', [f('ID','I','Код'), f('NAIM','T','Должность', 250, sort='A')]))
L.append((18, 'SPISOK_KORRESP_FILE', 'Электронные копии документов', [f('ID','I','Код файла', sort='D'),
  f('ID_REG','I','ID документа', shown=True), f('HARDOC','S'), f('ICON_FILE','B','Значок', shown=False),
  f('FILE_NAME','T','Имя файла', 250), f('CONTENTS_FILE','B','Содержимое файла', shown=False),
  f('COPY_TEXT','M','Текст копии', shown=False)]))
L.append((19, 'SPISOK_KONTROL_ALL', 'Сведения о сроках исполнения входящих документов', [
  f('VID_KONTROL','I','Вид контроля (0 основной, 1 дополнительный)'), f('PRIZN_ISP','S','Состояние контроля'), f('ID','I',sort='D'),
  f('NDOC','I'), f('DAT_DOC','D'), f('ID_VID_DOC','I'), f('VID_DOC','T'), f('ID_VID_POST','I'), f('VID_POST','T'),
  f('ID_ISPOLN','I'), f('FAM','T','Исполнитель', 180), f('DAT_ISPOLN','D'), f('DAT_SN_KONTROL','D','Дата снятия с контроля'),
  f('SODERG','T', width=300), f('NAIM_ADRESAT','T', width=200), f('ADRESAT','T', width=200, shown=False),
  f('ID_SN_KONTR','I','Код снимаемого контроля')]))

L.append((20, 'AUDIT_LOG', 'Журнал изменений', [f('ID','L','Код записи', sort='D'),
  f('DT','X','Время изменения'), f('USER_NAME','T','Пользователь', 120), f('ROLE_NAME','T','Роль', 90),
  f('WORKSTATION','T','Рабочее место', 200), f('TABLE_NAME','T','Таблица', 130), f('ROW_ID','I','Код строки'),
  f('ID_REG','I','ID документа', shown=True), f('OPERATION','T','Действие', 90), f('CHANGES','T','Изменения', 500)]))

def gr_bytes(fields):
    secs = [('CountRec', [('cnt', str(len(fields)))])]
    def sec(name, key, val):
        return (name, [(key + str(i), val(fl)) for i, fl in enumerate(fields)])
    secs += [sec('NaimRec', 'Naim', lambda x: x['name']), sec('TipRec', 'Tip', lambda x: TYPES[x['typ']][0]),
             sec('TitleRec', 'Title', lambda x: x['title']), sec('vgrColumnRec', 'grColumn', lambda x: '0'),
             sec('vgrColumnWidthRec', 'grColumnWidth', lambda x: str(x['width'] or TYPES[x['typ']][3])),
             sec('vgrColumnOwnerNav', 'grColumnNav', lambda x: str(PICK.get(x['name'], -1)))]
    out = ''
    for name, keys in secs:
        out += '[%s]\r\n' % name + ''.join('%s=%s\r\n' % kv for kv in keys)
    return out.encode('cp1251')

def grid_bytes(fields):
    lines = ['KVNAVGRID 1', 'rows=%d' % len(fields)]
    for i, fl in enumerate(fields):
        cells = [str(i + 1) + TYPES[fl['typ']][2], '', fl['title'], MARK_SHOWN if fl['shown'] else '',
                 {'A': ASC, 'D': DESC, '': ''}[fl['sort']], '', '', '']
        assert not any(c in x for x in cells for c in '\\\t\n\r')
        lines.append('\t'.join(cells))
    return ('\n'.join(lines) + '\n').encode('utf-8')

out = []
out.append('''/* Stored default settings of the query navigator, one row per list (SET_NAV).

   NAME   the source written after "from": a view or table, or a journal call with
          the parameter of the list's parameter set (Cnt_Grid, Ispoln, AQCUAINT_TIME).
   QUERY  the list dataset's initial select.
   GR     the field settings: ini text in WIN1251 with CRLF lines, sections CountRec,
          NaimRec, TipRec, TitleRec, vgrColumnRec, vgrColumnWidthRec, vgrColumnOwnerNav
          (lists/navigator/rec_query.h). Written as hex so that no character set
          conversion touches the bytes.
   NASTR_GRID  the condition grid in its stored form (lists/navigator/condition_grid.h):
          UTF-8 text "KVNAVGRID 1", "rows=N", then per row the eight cells joined by
          tabs: number and type, function, title, shown mark, sort mark, group mark,
          condition, values. Also hex. An empty NASTR_GRID would make the navigator
          build a grid with every field shown.

   The row order is part of the program: windows address condition rows by number
   (card index row 1 = ID; record 2 rows 23/24 = control and removal dates; record 3
   row 1 = ID and row 25 = movement state; record 13 row 2 = nomenclature number;
   record 19 row 3 = ID; record 20 row 8 = document key). Picker positions: 0 employees, 1 correspondence kinds,
   2 document kinds, 3 addressees (names), 4 marks, 5 document states, 6 positions,
   7 departments, 8 nomenclature. The tables below each row are the readable form
   of its GR and NASTR_GRID. */
''')
for (nid, name, label, fields) in L:
    order = ''
    if any(x['sort'] for x in fields):
        x = [x for x in fields if x['sort']][0]
        order = ' ORDER BY %s%s' % (x['name'], ' DESC' if x['sort'] == 'D' else '')
    query = 'SELECT FIRST (:Cnt_Grid) * FROM %s%s' % (name, order)
    out.append('\n/* %d. %s\n   row  field                 type        width picker shown sort  title' % (nid, label))
    for i, x in enumerate(fields):
        out.append('   %3d  %-20s  %-10s  %5s  %5s  %5s  %4s  %s' % (i + 1, x['name'], TYPES[x['typ']][0],
              x['width'] or TYPES[x['typ']][3], PICK.get(x['name'], -1), 'yes' if x['shown'] else 'no',
              {'A': 'asc', 'D': 'desc', '': ''}[x['sort']], x['title']))
    out.append('*/')
    out.append("INSERT INTO SET_NAV (ID, NAME, QUERY, GR, NASTR_GRID) VALUES (%d, '%s',\n  '%s',\n  x'%s',\n  x'%s');"
               % (nid, name, query, gr_bytes(fields).hex().upper(), grid_bytes(fields).hex().upper()))
out.append('\nSET GENERATOR GEN_SET_NAV_ID TO 20;\n\nCOMMIT;\n')
open(sys.argv[1], 'w', encoding='utf-8').write('\n'.join(out))

UPGRADED = {7: 'USER_NAME'}  # list id: the field whose absence marks an older row
if len(sys.argv) > 2:
    up = ["""/*
  Navigator defaults of an existing 3.4.5 database (generated by scripts/gen_set_nav.py).

  The employees book (SET_NAV row 7, VIEW_SP_ISPOLN) fetches USER_NAME as a hidden
  column: the users window reads an employee's login from the book's rows after its
  navigator has run. The row gets the field settings and the condition grid of a new
  database; a row that already holds the field is left alone, so the script may be
  run again.
*/
"""]
    for (nid, name, label, fields) in L:
        if nid not in UPGRADED:
            continue
        up.append("UPDATE SET_NAV SET\n  GR = x'%s',\n  NASTR_GRID = x'%s'\nWHERE ID = %d AND NAME = '%s' AND GR NOT CONTAINING '%s';\n"
                  % (gr_bytes(fields).hex().upper(), grid_bytes(fields).hex().upper(), nid, name, UPGRADED[nid]))
    up.append('COMMIT;\n')
    open(sys.argv[2], 'w', encoding='utf-8').write('\n'.join(up))
