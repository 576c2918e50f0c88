#include "lrx.inc"
/*
________________________________________________________________________________
Load structure SUMS_NT_NUMBER
________________________________________________________________________________
*/
SUMS_NT_NUMBER *SUMS_LOAD_NT_NUMBER(SUMS_NT_NUMBER *S, LR_PT *PT)
 {SUMS_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(SUMS_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->DIGIT            =   SUMS_DIGIT(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure SUMS_NT_PLUS_TERM
________________________________________________________________________________
*/
SUMS_NT_PLUS_TERM *SUMS_LOAD_NT_PLUS_TERM(SUMS_NT_PLUS_TERM *S, LR_PT *PT)
 {SUMS_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(SUMS_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->PLUS             =   SUMS_PLUS(NPS);
  S->NUMBER           =   SUMS_NUMBER(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure SUMS_NT_SUM
________________________________________________________________________________
*/
SUMS_NT_SUM *SUMS_LOAD_NT_SUM(SUMS_NT_SUM *S, LR_PT *PT)
 {SUMS_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(SUMS_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->NUMBER           =   SUMS_NUMBER(NPS);
  S->END              =   SUMS_END(NPS);
  S->PLUS_TERM        =   SUMS_PLUS_TERM(NPS);
  return S;
 }
/*
________________________________________________________________________________
Load structure SUMS_NT_SUMS
________________________________________________________________________________
*/
SUMS_NT_SUMS *SUMS_LOAD_NT_SUMS(SUMS_NT_SUMS *S, LR_PT *PT)
 {SUMS_NPS NPS;
  LR_PT *pt;
  Xl    *l; 

  memset(&NPS, 0, sizeof(SUMS_NPS));
  if (PT->rc->choice)
   {lrx_list_do(PT, l, pt)
     {lrx_add(NPS, pt);
     }
   }
  else lrx_add(NPS, PT);
  S->SUM              =   SUMS_SUM(NPS);
  return S;
 }
